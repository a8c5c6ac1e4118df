// The word that the number's column is likely the wrong one: when nine in
// ten of the input's first rows (RunCounts' survey) hold no number in it,
// one line says so, naming a column where most of those rows do hold one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "run_counts.h"

namespace pevro::cli {

// The line for standard error, or nothing. `table`: the rows are a table's,
// whose number is in `column` (from 0), its header's names `names` (none
// without a header).
std::string numberless_column_hint(const RunCounts& counts, bool table, std::size_t column,
                                   const std::vector<std::string>& names);

}  // namespace pevro::cli
