#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "gbk_text.h"
#include "test_files.h"
#include "tool_run.h"

namespace pevro::tools {
namespace {

using pevro::testing::TempDir;
using testing::quote;
using testing::run;

// The default data set, built once for the suite.
class BuildCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    data_ = (dir_->path() / "pevro.dat").string();
    build_ = run(std::string(PEVRO_DATA_EXE) + " build -o " + quote(data_) + " 2>&1");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(build_.status, 0) << build_.out; }

  static std::string lookup(const std::string& numbers) {
    testing::Run r = run(std::string(PEVRO_LOOKUP_EXE) + " --data " + quote(data_) + " " + numbers);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }

  static inline TempDir* dir_ = nullptr;
  static inline std::string data_;
  static inline testing::Run build_;
};

TEST_F(BuildCommand, OutputPassesStrictCheckAndAnswersKnownNumbers) {
  testing::Run check = run(std::string(PEVRO_DATA_EXE) + " check --strict " + quote(data_));
  EXPECT_EQ(check.status, 0) << check.out.substr(0, 2000);
  EXPECT_NE(check.out.find(" 0 errors, 0 warnings"), std::string::npos) << check.out.substr(0, 2000);

  EXPECT_EQ(lookup("13800138000 13912345678 18612345678 10000001234"),
            "13800138000\t北京\t北京\t010\t中国移动\n"
            "13912345678\t江苏\t常州\t0519\t中国移动\n"
            "18612345678\t北京\t北京\t010\t中国联通\n"
            "10000001234\t未知\t未知\t未知\t未知\n");
}

// One well-known number for each rule the data set is made by.
TEST_F(BuildCommand, WellKnownNumbers) {
  struct Case {
    const char* number;
    const char* answer;  // province, city, area code, card type
    const char* rule;
  };
  const Case cases[] = {
      {"19912345678", "未知\t未知\t未知\t中国电信", "a listed segment the library does not place"},
      {"19212345678", "未知\t未知\t未知\t中国广电", "192 is 中国广电's"},
      {"16612345678", "未知\t未知\t未知\t中国联通", "166 is a segment of its own, not a virtual block"},
      {"17041234567", "未知\t未知\t未知\t中国联通虚拟运营商", "1700-1709 split by the fourth digit"},
      {"17001234567", "北京\t北京\t010\t中国电信虚拟运营商", "a virtual block keeps the library's place"},
      {"13907331234", "湖南\t株洲\t0731\t中国移动", "an area code the library lacks"},
      {"13508511234", "贵州\t遵义\t0851\t中国移动", "遵义 dials 贵阳's 0851 since 2014, not 0852"},
      {"13464431234", "辽宁\t抚顺\t024\t中国移动", "抚顺 dials 沈阳's 024 since 2011, not 0413"},
      {"13403781234", "河南\t开封\t0371\t中国移动", "开封 dials 郑州's 0371 since 2013, not 0378"},
      {"13035201234", "湖北\t襄阳\t0710\t中国联通", "a prefecture under its current name"},
      {"13491234567", "未知\t未知\t未知\t卫星电话", "a satellite block has no home city"},
      {"17401234567", "未知\t未知\t未知\t卫星电话", "the 1740 satellite block"},
      {"13800138000", "北京\t北京\t010\t中国移动", "a place the library gives, unchanged"},
      {"15412345678", "未知\t未知\t未知\t未知", "an unallocated segment stays uncovered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(lookup(c.number), std::string(c.number) + "\t" + c.answer + "\n");
  }
}

// The coverage table closes the report: the newest segment answers with its
// card type only, the oldest mostly with a place.
TEST_F(BuildCommand, StatsEndWithCoverageBySegment) {
  testing::Run stats = run(std::string(PEVRO_DATA_EXE) + " stats " + quote(data_));
  ASSERT_EQ(stats.status, 0) << stats.out;
  const std::size_t table = stats.out.find("\n  segment\tplace\tcard type only\n");
  ASSERT_NE(table, std::string::npos) << stats.out;
  const std::string rows = stats.out.substr(table);
  EXPECT_NE(rows.find("\n  192\t0\t10000\n"), std::string::npos) << rows;
  EXPECT_NE(rows.find("\n  139\t"), std::string::npos) << rows;
  EXPECT_EQ(rows.substr(rows.rfind("\n", rows.size() - 2)), "\n  199\t0\t10000\n");
}

// Every record naming a city also names its area code, in the form area
// codes have: "0" and two or three more digits.
TEST_F(BuildCommand, EveryKnownCityHasAnAreaCode) {
  std::ifstream in(data_, std::ios::binary);
  std::string line;
  std::size_t records = 0;
  std::size_t cities = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(gbk_to_utf8(line));
    std::string low, high, province, city, code, card_type;
    ASSERT_TRUE(fields >> low >> high >> province >> city >> code >> card_type) << line;
    ++records;
    if (city == "未知") continue;
    ++cities;
    const bool well_formed = code.size() >= 3 && code.size() <= 4 && code[0] == '0' &&
                             code.find_first_not_of("0123456789") == std::string::npos;
    EXPECT_TRUE(well_formed) << low << " " << high << " " << province << " " << city << " " << code;
  }
  EXPECT_GT(records, 0u);
  EXPECT_GT(cities, 0u);
}

}  // namespace
}  // namespace pevro::tools
