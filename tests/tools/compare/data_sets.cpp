#include "data_sets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "import/table_reader.h"
#include "string_source.h"

namespace pevro::tools::testing {

ImportResult data_set(const std::vector<std::string>& lines) {
  std::string csv = "low,high,province,city,area_code,card_type\n";
  for (std::string line : lines) {
    std::replace(line.begin(), line.end(), ' ', ',');
    csv += line + "\n";
  }
  StringSource source(csv);
  Result<ImportResult> read = import_table(source, ',', std::nullopt, TableReading{});
  EXPECT_TRUE(read.ok() && read->problems.empty()) << csv;
  return read ? std::move(*read) : ImportResult{};
}

std::vector<std::string> lines_of(const std::vector<RangeLine>& ranges, const std::vector<std::string>& regions) {
  std::vector<std::string> lines;
  for (const RangeLine& r : ranges)
    lines.push_back(std::to_string(r.low) + " " + std::to_string(r.high) + " " + regions[r.region]);
  return lines;
}

}  // namespace pevro::tools::testing
