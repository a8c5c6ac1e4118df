#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "default_data.h"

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
  std::vector<std::string> errors;
  SegmentTable table = SegmentTable::parse(in, errors);
  EXPECT_TRUE(errors.empty());
  return table;
}

TEST(DefaultData, MergesRunsSkipsCountryOnlyAndFillsUnknownFields) {
  const std::map<std::int32_t, std::string> descriptions{
      {1380000, "北京市"},     {1380001, "北京市"},     {1380002, "北京市"},
      {1380003, "中国"},       {1380004, "广东省深圳市"}, {1380005, "广东省深圳市"},
      {1380006, "北京市"},     {1380007, "广东省广州市"}, {1380008, ""},
      {1380009, "广东省深圳市"},
  };
  AreaCodeTable codes = AreaCodeTable::build(Directory{}, {"010", "0755"});
  DefaultData data = make_default_data([&](std::int32_t p) { return descriptions.at(p); }, codes,
                                       segments("138\t中国移动\n"), 1380000, 1380009);
  std::vector<std::string> lines;
  for (const RangeLine& r : data.ranges)
    lines.push_back(std::to_string(r.low) + "-" + std::to_string(r.high) + " " + data.regions[r.region]);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "1380000-1380002 北京 北京 010 中国移动",
                       "1380004-1380005 广东 深圳 0755 中国移动",
                       "1380006-1380006 北京 北京 010 中国移动",
                       "1380007-1380007 广东 广州 未知 中国移动",
                       "1380009-1380009 广东 深圳 0755 中国移动",
                   }));
  EXPECT_EQ(data.prefixes, 8u);
  EXPECT_EQ(data.no_area_code, 1u);
  EXPECT_EQ(data.unresolved_places, std::vector<std::string>{"广东 广州"});
}

TEST(SegmentTable, LongestPrefixWinsAndBadLinesAreNamed) {
  std::istringstream in(
      "134\t中国移动\n1349\t中国电信\n\n# comment\n13a\tX\n135 中国移动\n134\t重复\n170\t虚拟 运营商\n");
  std::vector<std::string> errors;
  SegmentTable table = SegmentTable::parse(in, errors);
  EXPECT_EQ(table.operator_for(1340000).value_or(""), "中国移动");
  EXPECT_EQ(table.operator_for(1349999).value_or(""), "中国电信");
  EXPECT_FALSE(table.operator_for(1350000).has_value());
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0].substr(0, 7), "line 5:");
  EXPECT_EQ(errors[1].substr(0, 7), "line 6:");
  EXPECT_EQ(errors[2].substr(0, 7), "line 7:");
  EXPECT_EQ(errors[3].substr(0, 7), "line 8:");
}

TEST(SegmentTable, ShippedTableLoads) {
  std::vector<std::string> errors;
  std::optional<SegmentTable> table = SegmentTable::load(PEVRO_SEGMENTS_FILE, errors);
  ASSERT_TRUE(table.has_value());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(table->operator_for(1380013).value_or(""), "中国移动");
  EXPECT_EQ(table->operator_for(1921234).value_or(""), "中国广电");
}

}  // namespace
}  // namespace pevro::tools
