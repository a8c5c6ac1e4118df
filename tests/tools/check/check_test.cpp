// check on small fixtures: each rule's finding on its line, whatever the
// buffer size, and the messages and codes a query would fail with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/data_check.h"
#include "test_files.h"

namespace pevro::tools {
namespace {

using pevro::testing::gbk;
using pevro::testing::MemorySource;

class Collect final : public FindingSink {
 public:
  void report(const Finding& f) override {
    seen.push_back(std::to_string(f.line) + (f.severity == Finding::Severity::kError ? " error " : " warning ") +
                   f.kind);
    all.push_back(f);
  }
  std::vector<std::string> seen;
  std::vector<Finding> all;
};

struct CheckCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> expected;  // "line severity kind", in order
};

std::vector<CheckCase> check_cases() {
  const std::string good = " " + gbk("北京 北京 010 中国移动") + "\r\n";
  return {
      {"clean file, LF or CR LF line ends, blank lines",
       "1300000 1300999" + good + "\r\n\n1301000 1301999 A B 010 D\n", {}},
      {"trailing line ends make no record", "1300000 1300999" + good + "\r\n\r\n  \r\n", {}},
      {"letter O in a number", "1300000 1300999" + good + "13O0000 1301999" + good,
       {"2 error invalid_number"}},
      {"sign alone", "+ 1300999" + good, {"1 error invalid_number"}},
      {"33-digit token is cut after 32 bytes; the rest reads as the high bound",
       "123456789012345678901234567890123 1" + good, {"1 error invalid_number", "1 warning region_fields"}},
      {"hex and sign read, but are not plain", "$13D620 +1300999" + good,
       {"1 warning number_form", "1 warning number_form"}},
      {"low above high", "1300999 1300000" + good, {"1 error low_above_high"}},
      {"unreachable behind two earlier records",
       "1300000 1300499" + good + "1300500 1300999" + good + "1300100 1300900" + good,
       {"3 error unreachable"}},
      {"unreachable out of order", "1300500 1300999" + good + "1300000 1300499" + good + "1300400 1300600" + good,
       {"3 error unreachable"}},
      {"partial overlap", "1300000 1300499" + good + "1300400 1300999" + good, {"2 warning overlap"}},
      {"tab after the high bound", "1300000 1300999\t" + gbk("北京 北京 010 中国移动") + "\r\n",
       {"1 warning region_fields"}},
      {"three fields", "1300000 1300999 A B C\r\n", {"1 warning region_fields"}},
      {"two spaces", "1300000 1300999 A  C D\r\n", {"1 warning region_fields"}},
      {"five fields", "1300000 1300999 A B 010 D E\r\n", {"1 warning region_fields"}},
      {"no region text", "1300000 1300999\r\n", {"1 warning region_fields"}},
      {"invalid GBK", "1300000 1300999 A B C \xFF\xFE\r\n", {"1 error invalid_gbk"}},
      {"GBK lead byte cut off at the end", "1300000 1300999 A B C \xB1\r\n", {"1 error invalid_gbk"}},
      {"lone CR merges the next line into the region",
       "1300000 1300999 A B 010 D\r1301000 1301999 E F G H\r\n",
       {"1 error lone_cr", "1 warning region_fields"}},
      {"doubled CR before the line end", "1300000 1300999 A B 010 D\r\r\n", {"1 warning lone_cr"}},
      {"lone CR between the numbers", "1300000\r1300999 A B 010 D\r\n", {"1 warning lone_cr"}},
      {"record over two lines", "1300000\n1300999 A B 010 D\r\n", {"2 warning spans_lines"}},
      {"0x1A hides later records", "1300000 1300999 A B 010 D\r\n\x1A" "1301000 1301999 A B 010 D\r\n",
       {"2 error eof_mark"}},
      {"0x1A followed by whitespace only", "1300000 1300999 A B 010 D\r\n\x1A\r\n", {"2 warning eof_mark"}},
      {"0x1A as the very last byte", "1300000 1300999 A B 010 D\r\n\x1A", {}},
      {"file ends after a low bound", "1300000 1300999 A B 010 D\r\n1301000", {"2 error missing_high_bound"}},
      // pevro-lookup reads a record's text up to the row limit, no further.
      {"a record longer than a row may be",
       "1300000 1300999 A B 010 " + std::string(1 << 20, 'D') + "\r\n1301000 1301999" + good,
       {"1 error too_long"}},
      {"a record as long as a row may be", "1300000 1300999 A B 010 " + std::string((1 << 20) - 9, 'D') + "\r\n", {}},
      {"findings go on after a bad token",
       "1300000 130099x A B 010 D\r\n1300999 1300000 A B 010 D\r\n", {"1 error invalid_number", "2 error low_above_high"}},
  };
}

TEST(Check, ReportsEachFindingOnItsLine) {
  for (const CheckCase& c : check_cases()) {
    SCOPED_TRACE(c.name);
    // A tiny block size moves every token across buffer refills.
    for (std::size_t block : {std::size_t{3}, std::size_t{1} << 16}) {
      MemorySource records(c.bytes, block);
      MemorySource raw(c.bytes, block);
      Collect sink;
      check_data(records, raw, sink);
      EXPECT_EQ(sink.seen, c.expected) << "block " << block;
    }
  }
}

TEST(Check, BadTokenCarriesWindowMessageAndCode) {
  const std::string bytes = "1300000 1300999 A B 010 D\r\n13O0000 1301999 A B 010 D\r\n";
  MemorySource records(bytes), raw(bytes);
  Collect sink;
  CheckSummary summary = check_data(records, raw, sink);
  ASSERT_EQ(sink.all.size(), 1u);
  EXPECT_EQ(sink.all[0].code, 106);
  EXPECT_EQ(sink.all[0].token, "13O0000");
  EXPECT_EQ(sink.all[0].message.rfind("Invalid numeric input.", 0), 0u) << sink.all[0].message;
  EXPECT_EQ(summary.records, 2u);
  EXPECT_EQ(summary.errors, 1u);
}

TEST(Check, ReadErrorEndsTheCheck) {
  const std::string bytes = "1300000 1300999 A B 010 D\r\n1301000 1301999 A B 010 D\r\n";
  MemorySource records(bytes, 8, 30, 5);
  MemorySource raw(bytes);
  Collect sink;
  check_data(records, raw, sink);
  ASSERT_FALSE(sink.all.empty());
  EXPECT_EQ(sink.all.back().kind, "read_error");
  EXPECT_EQ(sink.all.back().code, 5);
}

// The findings about text and bounds: each fixture shows one rule.
TEST(Check, TextAndBoundFindings) {
  const std::string beijing = " " + gbk("北京 北京 010 中国移动") + "\r\n";
  const CheckCase cases[] = {
      {"BOM at the start", "\xEF\xBB\xBF" "1300000 1300999" + beijing,
       {"1 error bom", "1 error invalid_number"}},
      {"UTF-8 region text", "1300000 1300999 " + std::string("北京 北京 010 中国移动") /* the source's UTF-8 */ + "\r\n", {"1 error utf8_text"}},
      {"GBK text that is valid UTF-8 too, but not as Chinese (未知 is CE B4 D6 AA)",
       "1300000 1300999 " + gbk("未知 未知 未知 未知") + "\r\n", {}},
      {"a byte pair code page 936 does not map", "1300000 1300999 " + gbk("北京 北京 010 ") + "\xAA\xA1\r\n",
       {"1 error invalid_gbk"}},
      {"lone 0x80", "1300000 1300999 " + gbk("北京 北京 010 中国移动") + "\x80\r\n", {"1 error invalid_gbk"}},
      {"bounds wholly below the 7-digit prefixes", "130 139" + beijing, {"1 error not_a_prefix"}},
      {"high bound past them", "9999000 10000000" + beijing, {"1 warning not_a_prefix"}},
      {"the edges are fine", "1000000 1000000" + beijing + "9999999 9999999" + beijing, {}},
      {"area code without its zero", "1300000 1300999 " + gbk("北京 北京 10 中国移动") + "\r\n",
       {"1 warning area_code_form"}},
      {"area code too long", "1300000 1300999 " + gbk("北京 北京 07555 中国移动") + "\r\n",
       {"1 warning area_code_form"}},
      {"未知 and three- and four-digit codes are fine",
       "1300000 1300999 " + gbk("未知 未知 未知 中国移动") + "\r\n1301000 1301999 " + gbk("广东 深圳 0755 中国移动") +
           "\r\n",
       {}},
      {"one province two ways, reported once per way",
       "1300000 1300999" + beijing + "1301000 1301999 " + gbk("北京市 北京 010 中国移动") + "\r\n" +
           "1302000 1302999 " + gbk("北京市 北京 010 中国联通") + "\r\n" + "1303000 1303999 " +
           gbk("广西 南宁 0771 中国移动") + "\r\n1304000 1304999 " + gbk("广西壮族自治区 南宁 0771 中国移动") + "\r\n",
       {"2 warning province_spelling", "5 warning province_spelling"}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySource records(c.bytes), raw(c.bytes);
    Collect sink;
    check_data(records, raw, sink);
    EXPECT_EQ(sink.seen, c.expected);
  }
}

TEST(Check, InvisibleBytesAreNamedNotShown) {
  const std::string bytes = "\xEF\xBB\xBF" "1300000 1300999 A B 010 D\r\n1301000 13\x7F" "01999 A B 010 D\r\n";
  MemorySource records(bytes), raw(bytes);
  Collect sink;
  check_data(records, raw, sink);
  ASSERT_EQ(sink.all.size(), 3u);
  EXPECT_NE(sink.all[0].message.find("U+FEFF"), std::string::npos);
  EXPECT_EQ(sink.all[1].token, "U+FEFF1300000");
  EXPECT_EQ(sink.all[2].token, "130x7F01999");
  for (const Finding& f : sink.all) {
    EXPECT_EQ(f.message.find("\xEF\xBB\xBF"), std::string::npos) << f.message;
    EXPECT_EQ(f.message.find('\x7F'), std::string::npos) << f.message;
  }
}

TEST(Check, ReadErrorShowsTheFailuresOwnMessage) {
  const std::string bytes = "1300000 1300999 A B 010 D\r\n1301000 1301999 A B 010 D\r\n";
  MemorySource records(bytes, 8, 30, 5);  // EIO: in words, not "File access denied"
  MemorySource raw(bytes);
  Collect sink;
  check_data(records, raw, sink);
  ASSERT_FALSE(sink.all.empty());
  EXPECT_EQ(sink.all.back().message, "Input/output error.");
}

}  // namespace
}  // namespace pevro::tools

