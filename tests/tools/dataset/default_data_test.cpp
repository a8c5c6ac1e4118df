#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "dataset/default_data.h"

namespace pevro::tools {
namespace {

class Directory final : public FixedLineDirectory {
 public:
  std::string describe(const std::string& code) const override {
    if (code == "0755") return "广东省深圳市";
    if (code == "010") return "北京市";
    return "";
  }
};

SegmentTable segments(const std::string& text) {
  std::istringstream in(text);
  std::vector<Failure> bad_lines;
  SegmentTable table = SegmentTable::parse(in, bad_lines);
  EXPECT_TRUE(bad_lines.empty());
  return table;
}

std::vector<std::string> lines_of(const DefaultData& data) {
  std::vector<std::string> lines;
  for (const RangeLine& r : data.ranges)
    lines.push_back(std::to_string(r.low) + "-" + std::to_string(r.high) + " " + data.regions[r.region]);
  return lines;
}

// A listed segment answers for every prefix: the library's place where it
// gives one, the card type alone where it names only the country.
TEST(DefaultData, MergesRunsAndGivesListedPrefixesWithoutPlaceTheirCardType) {
  const std::map<std::int32_t, std::string> descriptions{
      {1380000, "北京市"},     {1380001, "北京市"},     {1380002, "北京市"},
      {1380003, "中国"},       {1380004, "广东省深圳市"}, {1380005, "广东省深圳市"},
      {1380006, "北京市"},     {1380007, "广东省广州市"}, {1380008, ""},
      {1380009, "广东省深圳市"},
  };
  AreaCodeTable codes = AreaCodeTable::build(Directory{}, {"010", "0755"});
  DefaultData data = make_default_data([&](std::int32_t p) { return descriptions.at(p); }, codes,
                                       segments("138\t中国移动\n"), 1380000, 1380009);
  EXPECT_EQ(lines_of(data), (std::vector<std::string>{
                                "1380000-1380002 北京 北京 010 中国移动",
                                "1380003-1380003 未知 未知 未知 中国移动",
                                "1380004-1380005 广东 深圳 0755 中国移动",
                                "1380006-1380006 北京 北京 010 中国移动",
                                "1380007-1380007 广东 广州 未知 中国移动",
                                "1380008-1380008 未知 未知 未知 中国移动",
                                "1380009-1380009 广东 深圳 0755 中国移动",
                            }));
  EXPECT_EQ(data.prefixes, 10u);
  EXPECT_EQ(data.placed, 8u);
  EXPECT_EQ(data.card_type_only, 2u);
  EXPECT_EQ(data.no_area_code, 1u);
  EXPECT_EQ(data.unresolved_places, std::vector<std::string>{"广东 广州"});
}

// An unlisted segment keeps only what the library places; a no-place block
// drops the library's place; a renamed prefecture answers under today's name
// with the code the library gives its old one; a curated code fills a gap.
TEST(DefaultData, SegmentRulesRenamesAndCuratedAreaCodes) {
  const std::map<std::int32_t, std::string> descriptions{
      {1340000, "湖北省襄樊市"}, {1340001, "湖南省株洲市"}, {1340002, "北京市"},
      {1340003, "中国"},         {1340004, "北京市"},       {1340005, "中国"},
  };
  class OldNames final : public FixedLineDirectory {
   public:
    std::string describe(const std::string& code) const override {
      if (code == "0710") return "湖北省襄樊市、襄樊市";
      if (code == "010") return "北京市";
      return "";
    }
  };
  AreaCodeTable codes = AreaCodeTable::build(OldNames{}, {"010", "0710"});
  DefaultData data = make_default_data(
      [&](std::int32_t p) { return descriptions.at(p); }, codes,
      segments("134\t中国移动\n1340002\t卫星电话\tnoplace\n1340003\t卫星电话\tnoplace\n"), 1340000, 1340005);
  EXPECT_EQ(lines_of(data), (std::vector<std::string>{
                                "1340000-1340000 湖北 襄阳 0710 中国移动",
                                "1340001-1340001 湖南 株洲 0731 中国移动",
                                "1340002-1340003 未知 未知 未知 卫星电话",
                                "1340004-1340004 北京 北京 010 中国移动",
                                "1340005-1340005 未知 未知 未知 中国移动",
                            }));
  EXPECT_EQ(data.place_withheld, 1u);
  EXPECT_TRUE(data.unresolved_places.empty());

  DefaultData unlisted = make_default_data([&](std::int32_t p) { return descriptions.at(p); }, codes,
                                           segments("139\t中国移动\n"), 1340000, 1340005);
  EXPECT_EQ(lines_of(unlisted), (std::vector<std::string>{
                                    "1340000-1340000 湖北 襄阳 0710 未知",
                                    "1340001-1340001 湖南 株洲 0731 未知",
                                    "1340002-1340002 北京 北京 010 未知",
                                    "1340004-1340004 北京 北京 010 未知",
                                }));
  EXPECT_EQ(unlisted.no_operator, 4u);
}

TEST(SegmentTable, LongestPrefixWinsAndBadLinesAreNamed) {
  std::istringstream in(
      "134\t中国移动\n1349\t中国电信\n\n# comment\n13a\tX\n135 中国移动\n134\t重复\n170\t虚拟 运营商\n"
      "1740\t卫星电话\tnoplace\n1741\t应急通信\tsomewhere\n");
  std::vector<Failure> bad_lines;
  SegmentTable table = SegmentTable::parse(in, bad_lines);
  EXPECT_EQ(table.operator_for(1340000).value_or(""), "中国移动");
  EXPECT_EQ(table.operator_for(1349999).value_or(""), "中国电信");
  EXPECT_FALSE(table.operator_for(1350000).has_value());
  EXPECT_TRUE(table.find(1349999)->has_place);
  EXPECT_FALSE(table.find(1740123)->has_place);
  EXPECT_EQ(table.find(1740123)->card_type, "卫星电话");
  EXPECT_FALSE(table.find(1741000).has_value());
  ASSERT_EQ(bad_lines.size(), 5u);
  EXPECT_EQ(describe(bad_lines[0]).substr(0, 7), "line 5:");
  EXPECT_EQ(describe(bad_lines[1]).substr(0, 7), "line 6:");
  EXPECT_EQ(describe(bad_lines[2]).substr(0, 7), "line 7:");
  EXPECT_EQ(describe(bad_lines[3]).substr(0, 7), "line 8:");
  EXPECT_EQ(describe(bad_lines[4]).substr(0, 8), "line 10:");
}

// Nested segments: every key takes the longest prefix that matches it, on
// both sides of each boundary.
TEST(SegmentTable, NestedSegmentsAtTheirBoundaries) {
  const SegmentTable table = segments("1\tA\n13\tB\n1349\tC\n13490\tD\n135\tE\n1999999\tF\n");
  const std::pair<int, const char*> cases[] = {
      {1000000, "A"}, {1299999, "A"}, {1300000, "B"}, {1348999, "B"}, {1349000, "D"},
      {1349099, "D"}, {1349100, "C"}, {1349999, "C"}, {1350000, "E"}, {1359999, "E"},
      {1360000, "B"}, {1999998, "A"}, {1999999, "F"}, {2000000, ""},  {999999, ""},
      {13, "B"},
  };
  for (const auto& [prefix, card_type] : cases)
    EXPECT_EQ(table.operator_for(prefix).value_or(""), card_type) << prefix;
}

TEST(SegmentTable, ShippedTableLoads) {
  std::ifstream in(PEVRO_SEGMENTS_FILE, std::ios::binary);
  ASSERT_TRUE(in.good());
  std::vector<Failure> bad_lines;
  const SegmentTable table = SegmentTable::parse(in, bad_lines);
  EXPECT_TRUE(bad_lines.empty());
  EXPECT_EQ(table.operator_for(1380013).value_or(""), "中国移动");
  EXPECT_EQ(table.operator_for(1921234).value_or(""), "中国广电");
}

}  // namespace
}  // namespace pevro::tools
