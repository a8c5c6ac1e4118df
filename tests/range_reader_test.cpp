#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_stream.h"
#include "io_failure.h"
#include "range_reader.h"
#include "region_fields.h"
#include "test_files.h"

namespace pevro {
namespace {

using testing::MemorySource;

// Every rule is checked with tiny blocks and buffers too, so that tokens,
// CR LF pairs and 0x1A bytes straddle refills.
struct Layout {
  std::size_t source_block;
  std::size_t buffer;
};
const Layout kLayouts[] = {{1, 2}, {3, 5}, {7, 64}, {1 << 16, 1 << 16}};

std::vector<RangeRecord> read_all(const std::string& bytes, Layout layout) {
  MemorySource source(bytes, layout.source_block);
  ByteStream stream(source, layout.buffer);
  RangeReader reader(stream);
  std::vector<RangeRecord> records;
  while (!reader.at_end_of_records()) records.push_back(reader.read_record());
  return records;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<RangeRecord> expected;
};

// Readable names in test listings.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class RangeReaderTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RangeReaderTest, ReadsRecordsByTheFileRules) {
  const ReadCase& c = GetParam();
  for (const Layout layout : kLayouts) {
    const std::vector<RangeRecord> got = read_all(c.bytes, layout);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name << " buffer " << layout.buffer;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].low, c.expected[i].low) << c.name << " #" << i;
      EXPECT_EQ(got[i].high, c.expected[i].high) << c.name << " #" << i;
      EXPECT_EQ(got[i].region, c.expected[i].region) << c.name << " #" << i;
      EXPECT_EQ(got[i].failure, c.expected[i].failure) << c.name << " #" << i;
    }
  }
}

const std::string k33Digits(33, '1');

INSTANTIATE_TEST_SUITE_P(
    Files, RangeReaderTest,
    ::testing::Values(
        ReadCase{"well_formed_crlf", "1300000 1300999 A B C D\r\n", {{1300000, 1300999, " A B C D", 0}}},
        ReadCase{"lf_only", "1 2 x\n3 4 y\n", {{1, 2, " x", 0}, {3, 4, " y", 0}}},
        ReadCase{"last_line_without_end", "1 2 x\r\n3 4 y", {{1, 2, " x", 0}, {3, 4, " y", 0}}},
        ReadCase{"tab_after_high", "1300000 1300999\tA B C D\r\n", {{1300000, 1300999, "\tA B C D", 0}}},
        ReadCase{"record_spans_lines", "1300000\r\n\r\n  1300999 A B C D\r\n",
                 {{1300000, 1300999, " A B C D", 0}}},
        ReadCase{"blank_lines_between", "\r\n1 2 x\r\n\r\n\t\r\n3 4 y\r\n", {{1, 2, " x", 0}, {3, 4, " y", 0}}},
        ReadCase{"empty_region", "1 2\r\n3 4 y\r\n", {{1, 2, "", 0}, {3, 4, " y", 0}}},
        ReadCase{"lone_cr_is_dropped", "1 2 ab\rcd\r\n3 4 y\r", {{1, 2, " abcd", 0}, {3, 4, " y", 0}}},
        ReadCase{"cr_cr_lf", "1 2 ab\r\r\n", {{1, 2, " ab", 0}}},
        ReadCase{"eof_mark_mid_line", "1 2 ab\x1A" "3 4 y\r\n", {{1, 2, " ab", 0}}},
        ReadCase{"eof_mark_after_line_end", "1 2 ab\r\n\x1A" "3 4 y\r\n", {{1, 2, " ab", 0}}},
        ReadCase{"eof_mark_first", "\x1A" "1 2 ab\r\n", {}},
        ReadCase{"whitespace_only_has_no_record", " \r\n\t\r\n", {}},
        ReadCase{"empty_file", "", {}},
        ReadCase{"hex_bounds", "$F4240 0xF4241 x\r\n", {{1000000, 1000001, " x", 0}}},
        ReadCase{"negative_bounds", "-5 -1 n\r\n", {{-5, -1, " n", 0}}},
        ReadCase{"high_missing_at_end", "-5\r\n", {{-5, 0, "", 0}}},
        ReadCase{"plus_alone", "+ 5 x\r\n", {{0, 5, " x", io_code::kInvalidNumericInput}}},
        ReadCase{"minus_alone_as_high", "5 - x\r\n", {{5, 0, " x", io_code::kInvalidNumericInput}}},
        ReadCase{"letter_o_for_zero", "13O0000 1300999 x\r\n", {{13, 1300999, " x", io_code::kInvalidNumericInput}}},
        // 33 digits: the first 32 make the token, the 33rd is the next number.
        ReadCase{"token_cut_at_32", k33Digits + " x\r\n",
                 {{1111111111, 1, " x", io_code::kInvalidNumericInput}}},
        ReadCase{"gbk_bytes_are_token_bytes", "1\xB1\xB1 2 x\r\n", {{1, 2, " x", io_code::kInvalidNumericInput}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RangeReaderEndTest, EndOfRecordsPassesOverWhitespaceButNotTheMark) {
  MemorySource source("  \r\n\x1A" "1 2 x\r\n");
  ByteStream stream(source);
  RangeReader reader(stream);
  EXPECT_EQ(reader.offset(), 0u);
  EXPECT_TRUE(reader.at_end_of_records());
  EXPECT_EQ(reader.offset(), 4u);  // the whitespace is gone, the 0x1A stays
  EXPECT_TRUE(reader.at_end_of_records());
  EXPECT_EQ(reader.offset(), 4u);
}

TEST(RangeReaderEndTest, NumberAtTheEndIsZeroAndClean) {
  MemorySource source("   ");
  ByteStream stream(source);
  RangeReader reader(stream);
  const NumberRead read = reader.read_number();
  EXPECT_EQ(read.value, 0);
  EXPECT_TRUE(read.ok());
}

TEST(RangeReaderFailureTest, ReadErrorIsRaisedWithItsOwnMessage) {
  MemorySource source("1300000 1300999 A B C D\r\n1400000 1400999 E F G H\r\n", 8, 30, /*EIO*/ 5);
  ByteStream stream(source, 16);
  RangeReader reader(stream);
  EXPECT_EQ(reader.read_record().low, 1300000);
  try {
    reader.read_record();
    FAIL() << "expected an I/O failure";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.code(), 5);
    EXPECT_STREQ(failure.what(), "I/O error 5");  // EIO, not "File access denied"
  }
}

struct SplitCase {
  std::string region;
  RegionFields fields;
};

TEST(RegionFieldsTest, CutsAtTheFirstFourSpaces) {
  const SplitCase cases[] = {
      {" A B C D", {"A", "B", "C", "D"}},
      {"\tA B C D", {"B", "C", "D", ""}},
      {" A  C D E F", {"A", "", "C", "D E F"}},
      {"no-space-at-all", {"", "", "", ""}},
      {"", {"", "", "", ""}},
      {" A B  ", {"A", "B", "", ""}},
      {"lead A B C D", {"A", "B", "C", "D"}},
      {" \xB1\xB1\xBE\xA9 \xB1\xB1\xBE\xA9 010 X", {"\xB1\xB1\xBE\xA9", "\xB1\xB1\xBE\xA9", "010", "X"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(split_region_text(c.region), c.fields) << '"' << c.region << '"';
}

}  // namespace
}  // namespace pevro
