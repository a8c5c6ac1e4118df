#include <gtest/gtest.h>

#include "data_stats.h"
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
  ASSERT_EQ(stats.failure, 0);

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

}  // namespace
}  // namespace pevro::tools
