// pevro._pevro: the library as Python sees it, below the package pevro that
// makes DataFrames of it (pevro/__init__.py). A database, its facts and
// categories, one lookup, and batches that give each of the six answer
// columns as categorical codes, worked out without the interpreter's lock.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <pevro/pevro.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "column_codes.h"
#include "python_values.h"

namespace py = pybind11;

namespace pevro::python {
namespace {

// A database, as long as Python holds it.
struct Data {
  std::shared_ptr<const Database> database;
};

// What open() and the programs say of a file that does not read to its
// end: the line it stopped at, as an editor counts it.
std::string unclean_message(const Info& info) {
  const std::string path = info.path.string();
  std::string what = info.problem;
  // Info::problem is "PATH:LINE: WHAT", or "PATH: WHAT" without a line.
  const std::string head = path + (info.problem_line ? ":" + std::to_string(info.problem_line) : std::string()) + ": ";
  if (what.starts_with(head)) what.erase(0, head.size());
  if (what.ends_with('.')) what.pop_back();
  return "the data file " + path + " cannot be read" +
         (info.problem_line ? " from line " + std::to_string(info.problem_line) : std::string()) + " (" + what + ")";
}

Data open_data(const std::string& path) {
  std::shared_ptr<const Database> database = Database::open(path);
  if (!database->info().clean) throw Error(unclean_message(database->info()));
  return Data{std::move(database)};
}

py::object text_or_none(std::string_view text) {
  if (text.empty()) return py::none();
  return py::str(text.data(), text.size());
}

py::tuple answer_tuple(const Answer& answer) {
  return py::make_tuple(text_or_none(answer.province), text_or_none(answer.city), text_or_none(answer.area_code),
                        text_or_none(answer.card_type), py::str(std::string(outcome_name(answer.outcome))),
                        text_or_none(answer.reason));
}

// The six columns' codes for `batch`, made on `threads` threads with the
// interpreter's lock let go.
py::tuple code_columns(const Database& database, const Batch& batch, unsigned threads) {
  std::array<py::array, kColumnCount> columns;
  CodeColumns out{};
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    const std::size_t width = code_width(database.categories(static_cast<AnswerColumn>(c)).values.size());
    const auto rows = static_cast<py::ssize_t>(batch.rows);
    switch (width) {
      case 1: columns[c] = py::array_t<std::int8_t>(rows); break;
      case 2: columns[c] = py::array_t<std::int16_t>(rows); break;
      default: columns[c] = py::array_t<std::int32_t>(rows); break;
    }
    out[c] = columns[c].mutable_data();
  }
  const BatchInput in = batch.input();
  {
    const py::gil_scoped_release unlocked;
    fill_code_columns(database, in, threads, out);
  }
  py::tuple result(kColumnCount);
  for (std::size_t c = 0; c < kColumnCount; ++c) result[c] = std::move(columns[c]);
  return result;
}

py::tuple codes_of_objects(const Data& data, const py::handle& values, unsigned threads) {
  PyObject* const* items = nullptr;
  std::size_t count = 0;
  if (PyTuple_Check(values.ptr())) {
    items = &PyTuple_GET_ITEM(values.ptr(), 0);
    count = static_cast<std::size_t>(PyTuple_GET_SIZE(values.ptr()));
  } else {
    const auto array = py::reinterpret_borrow<py::array>(values);
    if (array.dtype().kind() != 'O' || array.ndim() != 1 || !(array.flags() & py::array::c_style)) {
      throw py::type_error("codes_of_objects: a tuple or a contiguous one-dimensional object array");
    }
    items = static_cast<PyObject* const*>(array.data());
    count = static_cast<std::size_t>(array.shape(0));
  }
  const Batch batch = read_objects(*data.database, items, count, "lookup_many()");
  return code_columns(*data.database, batch, threads);
}

py::tuple codes_of_int64(const Data& data, const py::array_t<std::int64_t, py::array::c_style>& numbers,
                         const std::optional<py::array_t<bool, py::array::c_style>>& missing, unsigned threads) {
  if (numbers.ndim() != 1 || (missing && (missing->ndim() != 1 || missing->shape(0) != numbers.shape(0)))) {
    throw py::value_error("codes_of_int64: one-dimensional numbers, and a mask as long");
  }
  const std::span<const std::int64_t> in(numbers.data(), static_cast<std::size_t>(numbers.shape(0)));
  const Batch batch = read_int64(*data.database, in, missing ? missing->data() : nullptr);
  return code_columns(*data.database, batch, threads);
}

py::tuple codes_of_float64(const Data& data, const py::array_t<double, py::array::c_style>& numbers, unsigned threads) {
  if (numbers.ndim() != 1) throw py::value_error("codes_of_float64: one-dimensional numbers");
  const std::span<const double> in(numbers.data(), static_cast<std::size_t>(numbers.shape(0)));
  const Batch batch = read_float64(*data.database, in);
  return code_columns(*data.database, batch, threads);
}

std::int64_t modified_ns(const Info& info) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(info.modified.time_since_epoch()).count();
}

}  // namespace
}  // namespace pevro::python

PYBIND11_MODULE(_pevro, m) {
  using namespace pevro::python;
  using pevro::AnswerColumn;
  m.doc() = "The pevro library for the Python package pevro; use the package, not this.";
  m.attr("version") = std::string(pevro::version());
  py::register_exception<pevro::Error>(m, "Error");

  m.def("configure",
        [](const py::tuple& missing, const py::handle& numpy_integer) {
          ValueTypes types;
          for (const py::handle value : missing) types.missing.push_back(value.ptr());
          types.numpy_integer = numpy_integer.ptr();
          set_value_types(std::move(types));
        },
        "Tells the value reader pandas' missing values and numpy's integer type.");
  m.def("find_data_file", [] { return pevro::find_data_file(pevro::SearchOrder::programs).string(); },
        "The data file pevro-lookup would find, or Error naming every place looked at.");
  m.def("open", &open_data, py::arg("path"),
        "Opens a data file; Error when it is missing, unreadable or does not read to its end.");

  py::class_<Data>(m, "Data")
      .def_property_readonly("path", [](const Data& d) { return d.database->info().path.string(); })
      .def_property_readonly("size", [](const Data& d) { return d.database->info().size; })
      .def_property_readonly("modified_ns", [](const Data& d) { return modified_ns(d.database->info()); })
      .def_property_readonly("head_hash", [](const Data& d) { return d.database->info().head_hash; })
      .def_property_readonly("records", [](const Data& d) { return d.database->info().records; })
      .def_property_readonly("places", [](const Data& d) { return d.database->info().places; })
      .def_property_readonly("prefixes", [](const Data& d) { return d.database->info().prefixes; })
      .def("categories",
           [](const Data& d, int column) {
             if (column < 0 || column >= static_cast<int>(kColumnCount)) throw py::index_error("no such column");
             py::list values;
             for (const std::string_view value : d.database->categories(static_cast<AnswerColumn>(column)).values) {
               values.append(py::str(value.data(), value.size()));
             }
             return values;
           })
      .def("lookup",
           [](const Data& d, const py::handle& value) {
             return answer_tuple(d.database->answers()[code_of_value(*d.database, value.ptr(), "lookup()")]);
           })
      .def("codes_of_objects", &codes_of_objects, py::arg("values"), py::arg("threads"))
      .def("codes_of_int64", &codes_of_int64, py::arg("numbers").noconvert(), py::arg("missing").noconvert(),
           py::arg("threads"))
      .def("codes_of_float64", &codes_of_float64, py::arg("numbers").noconvert(), py::arg("threads"));
}
