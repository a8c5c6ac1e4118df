// Small data sets for the compare suites, written as the lines a data file
// holds, in UTF-8: "1380000 1380009 北京 北京 010 中国移动".
#pragma once

#include <string>
#include <vector>

#include "import/import_result.h"

namespace pevro::tools::testing {

// The lines read as import reads a table of ranges, which must all be usable.
ImportResult data_set(const std::vector<std::string>& lines);

// "low high text" for each range, in order.
std::vector<std::string> lines_of(const std::vector<RangeLine>& ranges, const std::vector<std::string>& regions);

}  // namespace pevro::tools::testing
