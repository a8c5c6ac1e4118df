// Python's values read as the numbers the library looks up, each the way a
// table's cell held it before pandas read it: a str is its text; an int
// its decimal digits; a float that is whole the integer it holds (as the
// nullable Int64 column of the same cells holds it), any other float the
// text Python writes for it (1.5, 1e-05, inf); a missing value (None, NaN,
// pd.NA, pd.NaT) an empty cell. Anything else is no number: TypeError,
// naming its type. Called with the interpreter's lock held.
//
// It parses no bytes, so it has no fuzz target: a text goes to the library
// as Python holds it (the library's reading of texts is what the fuzz
// targets hold to its rules), and what is decided here is decided by each
// value's type, every branch of which the table of hostile inputs in
// python/tests/test_hostile_inputs.py takes, in the sanitizer build too.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "column_codes.h"

namespace pevro::python {

// What the reading needs from outside Python's core: the missing values of
// pandas and numpy's integer and floating scalar types. Set once, when the
// package is imported.
struct ValueTypes {
  std::vector<PyObject*> missing;  // pd.NA, pd.NaT
  PyObject* numpy_integer = nullptr;
  PyObject* numpy_floating = nullptr;
};
void set_value_types(ValueTypes types);

// A batch read into the library's input, owning what it points to.
struct Batch {
  BatchInput input() const;

  std::size_t rows = 0;
  std::string text;                    // every text, one after the other
  std::vector<std::size_t> ends;       // where each row's text ends in `text`
  std::vector<std::string_view> texts; // made from the two above
  std::vector<std::int64_t> numbers;   // or the numbers, when not borrowed
  std::span<const std::int64_t> borrowed;
  std::vector<FixedRow> fixed;
};

// Python objects, `count` of them from `items` (a tuple's items, an
// object array's elements). `what` names the call in a TypeError
// ("lookup_many()"). Throws pybind11::type_error; sets no Python error.
Batch read_objects(const Database& database, PyObject* const* items, std::size_t count, const char* what);

// An int64 column (borrowed, not copied), whose rows where `missing` is
// true (when given) are empty cells.
Batch read_int64(const Database& database, std::span<const std::int64_t> numbers, const bool* missing);

// A float64 column, by the rule above.
Batch read_float64(const Database& database, std::span<const double> numbers);

// One value's answer code.
AnswerCode code_of_value(const Database& database, PyObject* value, const char* what);

}  // namespace pevro::python
