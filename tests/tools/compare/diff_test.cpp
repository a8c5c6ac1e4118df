// diff's kinds of change on small data sets, one case each, the counts by
// kind, province and segment, the CSV's rows, and what counts as equal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/answer_diff.h"
#include "compare/change_tables.h"
#include "data_sets.h"

namespace pevro::tools {
namespace {

using testing::data_set;

struct DiffCase {
  const char* name;
  std::vector<std::string> old_lines;
  std::vector<std::string> new_lines;
  std::string rows;  // the CSV without its header
};

TEST(DiffAnswers, EachKindOfChange) {
  const DiffCase cases[] = {
      {"gained a place where there was no record", {}, {"1380000 1380001 北京 北京 010 中国移动"},
       "1380000,1380001,gained card_type,,,,,北京,北京,010,中国移动\n"},
      {"gained a place where the record had none", {"1920000 1920000 未知 未知 未知 中国广电"},
       {"1920000 1920000 北京 北京 010 中国广电"}, "1920000,1920000,gained,未知,未知,未知,中国广电,北京,北京,010,中国广电\n"},
      {"lost its place", {"1380000 1380000 北京 北京 010 中国移动"}, {"1380000 1380000 未知 未知 未知 中国移动"},
       "1380000,1380000,lost,北京,北京,010,中国移动,未知,未知,未知,中国移动\n"},
      {"lost its record", {"1380000 1380000 北京 北京 010 中国移动"}, {},
       "1380000,1380000,lost card_type,北京,北京,010,中国移动,,,,\n"},
      {"moved to another city, with its area code", {"1380000 1380000 辽宁 沈阳 024 中国移动"},
       {"1380000 1380000 辽宁 大连 0411 中国移动"}, "1380000,1380000,moved area_code,辽宁,沈阳,024,中国移动,辽宁,大连,0411,中国移动\n"},
      {"area code changed in the same city", {"1350851 1350852 贵州 遵义 0852 中国移动"},
       {"1350851 1350852 贵州 遵义 0851 中国移动"},
       "1350851,1350852,area_code,贵州,遵义,0852,中国移动,贵州,遵义,0851,中国移动\n"},
      {"card type changed", {"1700000 1700009 未知 未知 未知 中国电信虚拟运营商"},
       {"1700000 1700009 未知 未知 未知 中国联通虚拟运营商"},
       "1700000,1700009,card_type,未知,未知,未知,中国电信虚拟运营商,未知,未知,未知,中国联通虚拟运营商\n"},
      {"a range split differently answers alike",
       {"1380000 1380009 北京 北京 010 中国移动"},
       {"1380000 1380004 北京 北京 010 中国移动", "1380005 1380009 北京 北京 010 中国移动"}, ""},
      {"a record of 未知 answers as no record does", {"1540000 1549999 未知 未知 未知 未知"}, {}, ""},
      {"ranges of change follow both sides' ranges",
       {"1380000 1380009 北京 北京 010 中国移动"},
       {"1380000 1380002 北京 北京 010 中国联通", "1380003 1380009 上海 上海 021 中国联通"},
       "1380000,1380002,card_type,北京,北京,010,中国移动,北京,北京,010,中国联通\n"
       "1380003,1380009,moved area_code card_type,北京,北京,010,中国移动,上海,上海,021,中国联通\n"},
  };
  const std::string header =
      "low,high,change,old_province,old_city,old_area_code,old_card_type,new_province,new_city,new_area_code,"
      "new_card_type\n";
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult old_set = data_set(c.old_lines);
    const ImportResult new_set = data_set(c.new_lines);
    const AnswerDiff diff = diff_answers(old_set, new_set);
    EXPECT_EQ(diff_csv(diff, old_set, new_set), header + c.rows);
    EXPECT_EQ(diff.equal(), c.rows.empty());
  }
}

TEST(DiffAnswers, CountsByKindProvinceAndSegment) {
  const ImportResult old_set = data_set({"1389990 1390009 北京 北京 010 中国移动", "1500000 1500004 江苏 南京 025 中国移动"});
  const ImportResult new_set = data_set({"1389990 1390009 上海 上海 021 中国移动", "1500000 1500004 江苏 南京 025 中国联通",
                                         "1990000 1990000 广东 深圳 0755 中国电信"});
  const AnswerDiff diff = diff_answers(old_set, new_set);
  const auto counts = [](const ChangeCounts& c) {
    return std::vector<std::int64_t>{c.prefixes, c.gained, c.lost, c.moved, c.area_code, c.card_type};
  };
  EXPECT_EQ(counts(diff.total), (std::vector<std::int64_t>{26, 1, 0, 20, 20, 6}));
  ASSERT_EQ(diff.by_province.size(), 3u);  // the new answer's province: 上海, not 北京
  EXPECT_EQ(counts(diff.by_province.at("上海")), (std::vector<std::int64_t>{20, 0, 0, 20, 20, 0}));
  EXPECT_EQ(counts(diff.by_province.at("江苏")), (std::vector<std::int64_t>{5, 0, 0, 0, 0, 5}));
  EXPECT_EQ(counts(diff.by_province.at("广东")), (std::vector<std::int64_t>{1, 1, 0, 0, 0, 1}));
  ASSERT_EQ(diff.by_segment.size(), 4u);  // the range over 138 and 139 counts in both
  EXPECT_EQ(diff.by_segment.at(138).moved, 10);
  EXPECT_EQ(diff.by_segment.at(139).moved, 10);
  EXPECT_EQ(diff.by_segment.at(150).card_type, 5);
  EXPECT_EQ(diff.by_segment.at(199).gained, 1);
}

}  // namespace
}  // namespace pevro::tools
