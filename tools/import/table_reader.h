// Reads a CSV or TSV of 7-digit prefixes, or of prefix ranges, and their
// four fields into ranges ready to be written as a data file.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "byte_source.h"
#include "common/failure.h"
#include "import/columns.h"
#include "import/import_result.h"
#include "input_limits.h"

namespace pevro::tools {

// The table is read with the core's CSV reader, a record at a time, split
// at `delimiter` (the text kit's verdict finds it: a tab when the first
// row that is not blank holds one, else a comma): TSV bytes as they are,
// no quotes; CSV with quoted fields, which may hold line breaks, and spaces
// around the quotes dropped, as hand-written tables have them.
// Fields that are not quoted are trimmed; a quoted field's spaces are its
// own.
//
// The first row is a header only when it names columns (English or Chinese
// names); then it sets the order unless one is given. Without a header the
// order is prefix, province, city, area code, card type. Rows with problems
// are left out and listed by line and column; a row longer than
// `reading.max_row_bytes` is one of them. A prefix given twice with the
// same fields is fine, with different fields the later row is a problem.
// `utf8` is the table as UTF-8 (the text kit's TextInput::text() makes it
// so); a BOM at its start is dropped.
// Fails when the table cannot be read at all: a header that lacks a column,
// or a read of `utf8` that fails.
struct TableReading;
Result<ImportResult> import_table(ByteSource& utf8, char delimiter, const std::optional<std::vector<Column>>& order,
                                  const TableReading& reading);

// How much of a table is held at once: rows of up to `max_row_bytes`, read
// in blocks of `block_bytes`. Smaller in tests and fuzzing, which so reach
// the limit and the blocks' edges with little input.
struct TableReading {
  std::size_t max_row_bytes = kMaxRowBytes;
  std::size_t block_bytes = std::size_t{1} << 16;
};

}  // namespace pevro::tools
