/*
 * Rebuilds a data file's answers as an ImportResult: it numbers the decoded texts, then clips each
 * run to the keys kept and joins neighbours that answer alike. Runs must come in key order, as
 * only the last range is looked at for joining.
 */
#include "compare/shown_answers.h"

#include <algorithm>

#include "compare/region_table.h"
#include "region_fields.h"

namespace pevro::tools {

ImportResult shown_answers(const DataFileAnswers& answers) {
  constexpr std::int32_t kFirstKey = 1'000'000;
  constexpr std::int32_t kLastKey = 9'999'999;
  ImportResult shown;
  RegionTable table;
  std::vector<std::uint32_t> number(answers.regions.size());
  for (std::size_t i = 0; i < number.size(); ++i) {
    // The fields a lookup answers with (pevro::Database's, the programs').
    const RegionFields f = decoded_region_fields(answers.regions[i]);
    // Records whose decoded fields are equal get one number, so their adjacent runs can join
    // below.
    number[i] = table.number_of(region_text(f.province, f.city, f.area_code, f.card_type));
  }
  for (const AnsweredRun& run : answers.runs) {
    // 999990..1000005 becomes 1000000..1000005; a run wholly outside ends with low above high.
    const std::int32_t low = std::max(run.low, kFirstKey);
    const std::int32_t high = std::min(run.high, kLastKey);
    if (low > high) continue;
    const std::uint32_t region = number[run.region];
    if (!shown.ranges.empty() && shown.ranges.back().region == region &&
        std::int64_t{shown.ranges.back().high} + 1 == low) {
      shown.ranges.back().high = high;
    } else {
      shown.ranges.push_back(RangeLine{low, high, region});
    }
  }
  shown.regions = std::move(table.texts());
  shown.rows = shown.used = answers.records;
  return shown;
}

}  // namespace pevro::tools
