// merge's rules on small data sets: the first source that covers a prefix
// gives its whole answer, later sources are compared with it (and with
// fill, fill its 未知 fields where the place agrees), each source's tally,
// and the report's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/change_tables.h"
#include "compare/source_merge.h"
#include "data_sets.h"
#include "import/formats.h"
#include "import/phonedat_file.h"
#include "import/read_ahead_input.h"
#include "test_files.h"

namespace pevro::tools {
namespace {

using testing::data_set;
using testing::lines_of;

// "gave G; before B: same S, place P, area code A, card type C, fills F, knows less L"
std::string tally_of(const SourceTally& t) {
  return "gave " + std::to_string(t.gave) + "; before " + std::to_string(t.covered_before) + ": same " +
         std::to_string(t.same) + ", place " + std::to_string(t.other_place) + ", area code " +
         std::to_string(t.other_area_code) + ", card type " + std::to_string(t.other_card_type) + ", fills " +
         std::to_string(t.fills) + ", knows less " + std::to_string(t.knows_less);
}

struct MergeCase {
  const char* name;
  std::vector<std::vector<std::string>> sources;  // in order of trust
  bool fill;
  std::vector<std::string> written;
  std::vector<std::string> tallies;  // one per source
};

TEST(MergeSources, Table) {
  const MergeCase cases[] = {
      {"the first source to cover a prefix gives its whole answer",
       {{"1380000 1380009 北京 北京 010 中国移动"}, {"1380005 1380019 上海 上海 021 中国联通"}},
       false,
       {"1380000 1380009 北京 北京 010 中国移动", "1380010 1380019 上海 上海 021 中国联通"},
       {"gave 10; before 0: same 0, place 0, area code 0, card type 0, fills 0, knows less 0",
        "gave 10; before 5: same 0, place 5, area code 5, card type 5, fills 0, knows less 0"}},
      {"an edit inside a range splits it, with no hand splitting",
       {{"1380013 1380013 北京 北京 010 中国联通"}, {"1380000 1380099 北京 北京 010 中国移动"}},
       false,
       {"1380000 1380012 北京 北京 010 中国移动", "1380013 1380013 北京 北京 010 中国联通",
        "1380014 1380099 北京 北京 010 中国移动"},
       {"gave 1; before 0: same 0, place 0, area code 0, card type 0, fills 0, knows less 0",
        "gave 99; before 1: same 0, place 0, area code 0, card type 1, fills 0, knows less 0"}},
      {"without fill a later card type is counted, not taken",
       {{"1920000 1920009 北京 北京 010 未知"}, {"1920000 1920099 未知 未知 未知 中国广电"}},
       false,
       {"1920000 1920009 北京 北京 010 未知", "1920010 1920099 未知 未知 未知 中国广电"},
       {"gave 10; before 0: same 0, place 0, area code 0, card type 0, fills 0, knows less 0",
        "gave 90; before 10: same 0, place 0, area code 0, card type 0, fills 10, knows less 0"}},
      {"fill: the default's card type under a user's place",
       {{"1920000 1920009 北京 北京 010 未知"}, {"1920000 1920099 未知 未知 未知 中国广电"}},
       true,
       {"1920000 1920009 北京 北京 010 中国广电", "1920010 1920099 未知 未知 未知 中国广电"},
       {"gave 10; before 0: same 0, place 0, area code 0, card type 0, fills 0, knows less 0",
        "gave 90; before 10: same 0, place 0, area code 0, card type 0, fills 10, knows less 0"}},
      {"fill: a city and its area code where the province agrees, none where it does not",
       {{"1380000 1380000 广东 未知 未知 中国移动", "1380001 1380001 广东 未知 未知 中国移动"},
        {"1380000 1380000 广东 深圳 0755 中国移动", "1380001 1380001 广西 南宁 0771 中国移动"}},
       true,
       {"1380000 1380000 广东 深圳 0755 中国移动", "1380001 1380001 广东 未知 未知 中国移动"},
       {"gave 2; before 0: same 0, place 0, area code 0, card type 0, fills 0, knows less 0",
        "gave 0; before 2: same 0, place 1, area code 0, card type 0, fills 1, knows less 0"}},
      {"fill: a whole place where none was known, the card type written kept",
       {{"1990000 1990000 未知 未知 未知 中国移动"}, {"1990000 1990000 广东 深圳 0755 中国电信"}},
       true,
       {"1990000 1990000 广东 深圳 0755 中国移动"},
       {"gave 1; before 0: same 0, place 0, area code 0, card type 0, fills 0, knows less 0",
        "gave 0; before 1: same 0, place 0, area code 0, card type 1, fills 1, knows less 0"}},
      {"the same answer, and less known, are no difference",
       {{"1380000 1380001 北京 北京 010 中国移动"}, {"1380000 1380000 北京 北京 010 中国移动",
                                                   "1380001 1380001 未知 未知 未知 中国移动"}},
       true,
       {"1380000 1380001 北京 北京 010 中国移动"},
       {"gave 2; before 0: same 0, place 0, area code 0, card type 0, fills 0, knows less 0",
        "gave 0; before 2: same 1, place 0, area code 0, card type 0, fills 0, knows less 1"}},
      {"three sources: each later one fills only what those before left uncovered",
       {{"1380005 1380005 江苏 南京 025 中国移动"},
        {"1380000 1380009 北京 北京 010 中国移动"},
        {"1300000 1399999 未知 未知 未知 中国移动"}},
       false,
       {"1300000 1379999 未知 未知 未知 中国移动", "1380000 1380004 北京 北京 010 中国移动",
        "1380005 1380005 江苏 南京 025 中国移动", "1380006 1380009 北京 北京 010 中国移动",
        "1380010 1399999 未知 未知 未知 中国移动"},
       {"gave 1; before 0: same 0, place 0, area code 0, card type 0, fills 0, knows less 0",
        "gave 9; before 1: same 0, place 1, area code 1, card type 0, fills 0, knows less 0",
        "gave 99990; before 10: same 0, place 0, area code 0, card type 0, fills 0, knows less 10"}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ImportResult> sets;
    for (const auto& lines : c.sources) sets.push_back(data_set(lines));
    std::vector<const ImportResult*> sources;
    for (const ImportResult& set : sets) sources.push_back(&set);
    const MergedData merged = merge_sources(sources, MergeOptions{.fill = c.fill});
    EXPECT_EQ(lines_of(merged.ranges, merged.regions), c.written);
    std::vector<std::string> tallies;
    for (const SourceTally& t : merged.tallies) tallies.push_back(tally_of(t));
    EXPECT_EQ(tallies, c.tallies);
  }
}

TEST(MergeSources, ReportRowsAreRangesOfOneDifference) {
  const ImportResult mine = data_set({"1380000 1380009 北京 北京 010 中国移动", "1380010 1380019 北京 北京 010 中国移动"});
  const ImportResult ours = data_set({"1380005 1380014 上海 上海 021 中国移动", "1380015 1380015 北京 北京 010 中国移动",
                                      "1380016 1380019 北京 北京 010 中国联通", "1380020 1380029 北京 北京 010 未知"});
  const ImportResult* sources[] = {&mine, &ours};
  const MergedData merged = merge_sources(sources, MergeOptions{.keep_differences = true});
  EXPECT_EQ(merge_report_csv(merged, {"mine.csv", "default"}),
            "low,high,source,differs,province,city,area_code,card_type,written_from,written_province,written_city,"
            "written_area_code,written_card_type\n"
            "1380005,1380014,default,place area_code,上海,上海,021,中国移动,mine.csv,北京,北京,010,中国移动\n"
            "1380016,1380019,default,card_type,北京,北京,010,中国联通,mine.csv,北京,北京,010,中国移动\n");
}

// Each source in the format its bytes show: a phone.dat, a CSV of edits and
// a data file, merged in that order.
TEST(MergeSources, SourcesOfEveryFormat) {
  PhoneDatRow shenzhen{.prefix = 1340000, .card_type = 1, .province = "广东省", .city = "深圳", .zip = "518000",
                         .area_code = "0755"};
  PhoneDatRow next = shenzhen;
  next.prefix = 1340001;
  const std::string files[] = {
      write_phonedat("2302", {shenzhen, next}),
      "prefix,province,city,area_code,card_type\n1340001,广东,广州,020,移动\n1340002,广东,广州,020,移动\n",
      "1340000 1340009 " + pevro::testing::gbk("广东 东莞 0769 中国移动") + "\r\n",
  };
  std::vector<ImportResult> sets;
  std::vector<std::string_view> formats;
  for (const std::string& bytes : files) {
    BytesInput input(bytes);
    ReadAheadInput ahead(input);
    const ImportFormat& format = import_format_of(ahead);
    formats.push_back(format.name);
    Result<ImportResult> read = format.read(ahead, {});
    ASSERT_TRUE(read.ok()) << read.failure().message;
    sets.push_back(std::move(*read));
  }
  EXPECT_EQ(formats, (std::vector<std::string_view>{"phonedat", "csv", "data"}));
  const ImportResult* sources[] = {&sets[0], &sets[1], &sets[2]};
  const MergedData merged = merge_sources(sources, {});
  EXPECT_EQ(lines_of(merged.ranges, merged.regions),
            (std::vector<std::string>{"1340000 1340001 广东 深圳 0755 中国移动", "1340002 1340002 广东 广州 020 中国移动",
                                      "1340003 1340009 广东 东莞 0769 中国移动"}));
}

}  // namespace
}  // namespace pevro::tools
