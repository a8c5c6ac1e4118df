// One line of a CSV or TSV table split into its cells, each with where it
// starts in the line, so a problem can be shown by its column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pevro::tools {

struct Cell {
  std::string text;
  std::size_t start = 0;  // byte offset of text[0] in the line
};

// Fields split at commas; a field in double quotes may hold commas and ""
// for a quote. Fields spanning lines are not supported: false for an
// unterminated or misplaced quote.
bool split_csv(std::string_view line, std::vector<Cell>& fields);

// Fields split at tabs, taken as they are.
void split_tsv(std::string_view line, std::vector<Cell>& fields);

}  // namespace pevro::tools
