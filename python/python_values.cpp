#include "python_values.h"

#include <pybind11/pybind11.h>

#include <charconv>
#include <cmath>
#include <string>

namespace pevro::python {
namespace {

namespace py = pybind11;

ValueTypes value_types;

// The whole numbers a double holds that an int64 holds too: [-2**63, 2**63).
constexpr double kInt64Bound = 9223372036854775808.0;

void append_int(std::int64_t number, std::string& text) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  text.append(digits, end);
}

// A float as a table's cell held it: whole numbers as their digits, so
// that a column read with gaps (float64) answers as the same cells read as
// Int64; any other as Python writes it, which is also how pandas' to_csv
// writes it back.
void append_float(double number, std::string& text) {
  if (std::isnan(number)) return;
  if (std::isfinite(number) && number == std::trunc(number)) {
    if (number >= -kInt64Bound && number < kInt64Bound) {
      append_int(static_cast<std::int64_t>(number), text);
    } else {
      // Beyond an int64 a double is still a whole number: its exact digits
      // (at most 309 of them).
      char digits[320];
      const auto end = std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed).ptr;
      text.append(digits, end);
    }
    return;
  }
  char* written = PyOS_double_to_string(number, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
  if (!written) throw py::error_already_set();
  text += written;
  PyMem_Free(written);
}

// A str's UTF-8 as Python holds it. A str may hold what UTF-8 cannot (a
// lone surrogate, from a file decoded with errors="surrogateescape"): its
// bytes then go as they are, and the lookup refuses them as it refuses
// any text that is not UTF-8.
void append_str(PyObject* value, std::string& text) {
  Py_ssize_t size = 0;
  if (const char* utf8 = PyUnicode_AsUTF8AndSize(value, &size)) {
    text.append(utf8, static_cast<std::size_t>(size));
    return;
  }
  PyErr_Clear();
  const py::object bytes = py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(value, "utf-8", "surrogatepass"));
  if (!bytes) throw py::error_already_set();
  text.append(PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

// An int of any size: an int64 as such, a larger one by its digits.
void append_long(PyObject* value, std::string& text) {
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
  if (!overflow) {
    if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
    append_int(number, text);
    return;
  }
  // int's own decimal form, whatever a subclass makes of repr().
  const py::object digits = py::reinterpret_steal<py::object>(PyLong_Type.tp_repr(value));
  if (!digits) throw py::error_already_set();
  append_str(digits.ptr(), text);
}

bool is_missing(PyObject* value) {
  if (value == Py_None) return true;
  for (PyObject* missing : value_types.missing) {
    if (value == missing) return true;
  }
  return false;
}

[[noreturn]] void wrong_type(PyObject* value, const char* what, const std::size_t* position) {
  std::string message = what;
  message += position ? " takes numbers as str, int or float, or missing values (None, NaN, pd.NA); the value at position " +
                            std::to_string(*position) + " is "
                      : " takes a number as str, int or float, or a missing value (None, NaN, pd.NA), not ";
  message += Py_TYPE(value)->tp_name;
  if (PyBytes_Check(value) || PyByteArray_Check(value)) message += " (decode it to str first)";
  throw py::type_error(message);
}

// Appends the text `value` stands for; a type it does not take throws.
void append_value(PyObject* value, std::string& text, const char* what, const std::size_t* position) {
  if (PyUnicode_Check(value)) return append_str(value, text);
  if (PyFloat_Check(value)) return append_float(PyFloat_AS_DOUBLE(value), text);
  if (PyLong_Check(value)) {
    // True is no phone number, though Python counts it as an int.
    if (PyBool_Check(value)) wrong_type(value, what, position);
    return append_long(value, text);
  }
  if (is_missing(value)) return;
  if (value_types.numpy_integer) {
    const int integer = PyObject_IsInstance(value, value_types.numpy_integer);
    if (integer < 0) throw py::error_already_set();
    if (integer) {
      const py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(value));
      if (!number) throw py::error_already_set();
      return append_long(number.ptr(), text);
    }
  }
  wrong_type(value, what, position);
}

}  // namespace

void set_value_types(ValueTypes types) {
  // Held for the life of the process: the module is never unloaded.
  for (PyObject* object : types.missing) Py_INCREF(object);
  Py_XINCREF(types.numpy_integer);
  value_types = std::move(types);
}

BatchInput Batch::input() const {
  BatchInput in;
  in.rows = rows;
  in.texts = texts;
  in.numbers = borrowed.empty() ? std::span<const std::int64_t>(numbers) : borrowed;
  in.fixed = fixed;
  return in;
}

Batch read_objects(const Database&, PyObject* const* items, std::size_t count, const char* what) {
  Batch batch;
  batch.rows = count;
  batch.ends.reserve(count);
  batch.text.reserve(count * 12);
  for (std::size_t i = 0; i < count; ++i) {
    // Held while it is read: reading an int subclass or a numpy scalar may
    // run Python code, which could drop the container's reference.
    const py::object value = py::reinterpret_borrow<py::object>(items[i]);
    append_value(value.ptr(), batch.text, what, &i);
    batch.ends.push_back(batch.text.size());
  }
  batch.texts.reserve(count);
  std::size_t begin = 0;
  for (const std::size_t end : batch.ends) {
    batch.texts.emplace_back(batch.text.data() + begin, end - begin);
    begin = end;
  }
  // Answers need one input per row, texts or numbers: with no rows there
  // are neither.
  return batch;
}

Batch read_int64(const Database& database, std::span<const std::int64_t> numbers, const bool* missing) {
  Batch batch;
  batch.rows = numbers.size();
  batch.borrowed = numbers;
  if (missing) {
    const AnswerCode empty = database.code(std::string_view());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (missing[i]) batch.fixed.push_back({i, empty});
    }
  }
  return batch;
}

Batch read_float64(const Database& database, std::span<const double> numbers) {
  Batch batch;
  batch.rows = numbers.size();
  batch.numbers.resize(numbers.size());
  const AnswerCode empty = database.code(std::string_view());
  std::string text;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const double number = numbers[i];
    if (number == std::trunc(number) && number >= -kInt64Bound && number < kInt64Bound) {
      batch.numbers[i] = static_cast<std::int64_t>(number);
    } else if (std::isnan(number)) {
      batch.fixed.push_back({i, empty});
    } else {
      text.clear();
      append_float(number, text);
      batch.fixed.push_back({i, database.code(text)});
    }
  }
  return batch;
}

AnswerCode code_of_value(const Database& database, PyObject* value, const char* what) {
  if (PyUnicode_Check(value)) {
    Py_ssize_t size = 0;
    if (const char* utf8 = PyUnicode_AsUTF8AndSize(value, &size)) {
      return database.code(std::string_view(utf8, static_cast<std::size_t>(size)));
    }
    PyErr_Clear();
  }
  std::string text;
  append_value(value, text, what, nullptr);
  return database.code(text);
}

}  // namespace pevro::python
