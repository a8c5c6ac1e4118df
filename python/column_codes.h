// A batch of numbers made into the six answer columns as categoricals: each
// row's answer code from the library, then, per column, the index of that
// answer's value among the column's categories (Database::categories), or
// -1 where the answer leaves the column empty. Those indices are what
// pandas keeps a categorical in, written at the width pandas itself picks
// for so many categories, so the columns become a DataFrame without a copy
// and without a string per row. Pure computation on the public API: no
// Python here, so it runs without the interpreter's lock.
#pragma once

#include <pevro/pevro.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace pevro::python {

inline constexpr std::size_t kColumnCount = 6;

// The bytes a row of a column's codes takes in pandas: the narrowest signed
// integer that holds every index of `categories` values and -1.
std::size_t code_width(std::size_t categories) noexcept;

// A row answered without a lookup: its answer is known from the value
// alone (a missing value is an empty cell).
struct FixedRow {
  std::size_t row = 0;
  AnswerCode code = 0;
};

// The rows of a batch as the library takes them: either texts or integers,
// and the rows whose answer is already known, sorted by row (their entry
// in `texts` or `numbers` is not looked at).
struct BatchInput {
  std::size_t rows = 0;
  std::span<const std::string_view> texts;
  std::span<const std::int64_t> numbers;
  std::span<const FixedRow> fixed;
};

// Where the columns go: for column c, rows of code_width(categories of c)
// bytes each.
using CodeColumns = std::array<void*, kColumnCount>;

// Fills every row of `out` for `in`, on up to `threads` threads (the
// caller's among them). A thread that cannot be started leaves its rows to
// the caller's; the result is the same.
void fill_code_columns(const Database& database, const BatchInput& in, unsigned threads, const CodeColumns& out);

}  // namespace pevro::python
