// Reads a CSV or TSV of 7-digit prefixes, or of prefix ranges, and their
// four fields into ranges ready to be written as a data file.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "import/columns.h"
#include "import/import_result.h"

namespace pevro::tools {

// The first row is a header only when it names columns (English or Chinese
// names); then it sets the order unless one is given. Without a header the
// order is prefix, province, city, area code, card type. Rows with problems
// are left out and listed; a prefix given twice with the same fields is
// fine, with different fields the later row is a problem. `utf8` is the
// whole table; a BOM at its start is dropped. Fails when the table cannot be
// read at all: a header that lacks a column.
Result<ImportResult> import_table(std::string_view utf8, const std::optional<std::vector<Column>>& order);

}  // namespace pevro::tools
