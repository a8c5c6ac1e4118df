// What stats counts, as queries see a data file: covered keys, coverage by
// segment, and where a read failure stops it.
#include <gtest/gtest.h>

#include "datafile/covered_keys.h"
#include "datafile/data_stats.h"
#include "gbk_text.h"
#include "test_files.h"

namespace pevro::tools {
namespace {

std::string gbk(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8_to_gbk(utf8, out));
  return out;
}

// Counted as queries see the file: the first covering record wins, a range
// is split where it crosses a segment, and keys that answer nothing or are
// no mobile prefix are left out.
TEST(CoverageBySegment, PlacesAndCardTypesCountedPerSegment) {
  pevro::testing::MemorySource source(gbk(
      "1300000 1300009 北京 北京 010 中国联通\r\n"
      "1309995 1310004 未知 未知 未知 中国联通\r\n"
      "1310000 1310009 广东 深圳 0755 中国联通\r\n"
      "1320000 1320009 未知 未知 未知 未知\r\n"
      "1000000 1000009 北京 北京 010 中国移动\r\n"
      "1400000 1400000 未知 某城 未知 未知\r\n"));
  DataStats stats = data_stats(source);
  ASSERT_FALSE(stats.stopped.has_value());

  std::map<int, std::pair<std::int64_t, std::int64_t>> seen;
  for (const auto& [segment, counts] : stats.segments.by_segment())
    seen[segment] = {counts.placed, counts.card_type_only};
  const std::map<int, std::pair<std::int64_t, std::int64_t>> expected{
      {130, {10, 5}},
      {131, {5, 5}},
      {140, {1, 0}},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(stats.segments.total().placed, 16);
  EXPECT_EQ(stats.segments.total().card_type_only, 10);
}

// Counted as pevro-lookup reads the file: it stops at a record longer than
// a row may be, as at a read error.
TEST(Stats, StopsWhereTheLookupStops) {
  pevro::testing::MemorySource source("1300000 1300999 A B 010 D\r\n1301000 1301999 A B 010 " +
                                      std::string(1 << 20, 'D') + "\r\n1302000 1302999 A B 010 D\r\n");
  const DataStats s = data_stats(source);
  EXPECT_EQ(s.records, 1u);
  ASSERT_TRUE(s.stopped.has_value());
  EXPECT_EQ(s.stopped->message, "Record longer than 1 MiB.");
}

TEST(Stats, ReadErrorKeepsTheFailuresOwnMessage) {
  const std::string bytes = "1300000 1300999 A B 010 D\r\n1301000 1301999 A B 010 D\r\n";
  pevro::testing::MemorySource eio(bytes, 8, 30, 5);
  const DataStats s = data_stats(eio);
  ASSERT_TRUE(s.stopped.has_value());
  EXPECT_EQ(s.stopped->code, 5);
  EXPECT_EQ(s.stopped->message, "Input/output error.");
  pevro::testing::MemorySource bad_number("1300000 13O0999 A B 010 D\r\n");
  const DataStats bad = data_stats(bad_number);
  ASSERT_TRUE(bad.stopped.has_value());
  EXPECT_EQ(bad.stopped->message, "Invalid numeric input.");
}

TEST(CoveredKeys, CountsOnlyKeysNoEarlierRangeCovers) {
  struct Step {
    std::int64_t low, high, covered;
  };
  const Step steps[] = {
      {10, 19, 0}, {30, 39, 0}, {20, 29, 0},  // fills the gap: one run 10..39
      {5, 45, 30}, {0, 50, 41},               {60, 60, 0}, {55, 65, 1},
  };
  CoveredKeys covered;
  std::int64_t total = 0;
  for (const Step& s : steps) {
    std::int64_t fresh = 0;
    CoveredKeys::Overlap o = covered.add(s.low, s.high, 1, [&](std::int64_t a, std::int64_t b) { fresh += b - a + 1; });
    EXPECT_EQ(o.covered, s.covered) << s.low << ".." << s.high;
    EXPECT_EQ(fresh, s.high - s.low + 1 - s.covered);
    total += fresh;
  }
  EXPECT_EQ(covered.count(), total);
  EXPECT_EQ(covered.count(), 51 + 11);
}

}  // namespace
}  // namespace pevro::tools
