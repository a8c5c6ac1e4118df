// A data file as import and merge read it: the answers a query gives (the
// first record covering a key wins), import's rules by line, and what is
// left out said; and which format a file's bytes show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/data_file_reader.h"
#include "import/formats.h"
#include "import/phonedat_file.h"
#include "import/read_ahead_input.h"
#include "test_files.h"

namespace pevro::tools {
namespace {

using pevro::testing::gbk;

struct ReadCase {
  const char* name;
  std::string file;
  std::vector<std::string> lines;     // "low high text"
  std::vector<std::string> problems;  // "line: message start"
  std::uint64_t hidden = 0;
  std::int64_t outside = 0;
};

std::string record(const char* bounds, const char* text) { return std::string(bounds) + " " + gbk(text) + "\r\n"; }

// Served in small blocks, so that lines and records cross the reads.
Result<ImportResult> read_data(const std::string& bytes) {
  pevro::testing::MemorySource source(bytes, 7);
  return import_data_file(source);
}

std::string_view format_of(const std::string& bytes) {
  BytesInput input(bytes, "bytes", 5);
  ReadAheadInput ahead(input);
  return import_format_of(ahead).name;
}

TEST(DataFileReader, AnswersAsAQueryDoesUnderImportsRules) {
  const ReadCase cases[] = {
      {"the first record that covers a key answers it, in any order",
       record("1380005 1380009", "上海 上海 021 中国移动") + record("1380000 1380009", "北京 北京 010 中国移动"),
       {"1380000 1380004 北京 北京 010 中国移动", "1380005 1380009 上海 上海 021 中国移动"}, {}},
      {"records no query reaches are counted, not written",
       record("1380000 1380009", "北京 北京 010 中国移动") + record("1380002 1380003", "上海 上海 021 中国移动") +
           record("1380009 1380001", "上海 上海 021 中国移动"),
       {"1380000 1380009 北京 北京 010 中国移动"}, {}, 2},
      {"keys where no typed number falls are counted, not written",
       record("999990 1000001", "北京 北京 010 中国移动"), {"1000000 1000001 北京 北京 010 中国移动"}, {}, 0, 10},
      {"a text that breaks a rule is named by its line",
       record("1380000 1380000", "北京 北京 010 中国移动") + record("1380001 1380001", "北京 北京 020- 中国移动") +
           record("1380002 1380002", "北京 北京 010") + "1380003 1380003 \xE5\x8C\x97\xE4\xBA\xAC x 010 y\r\n" +
           record("1380004 1380004", "北京  北京 010 中国移动"),
       {"1380000 1380000 北京 北京 010 中国移动"},
       {"2: area code \"020-\" is neither 未知 nor 0", "3: the region text \"北京 北京 010\" is not four fields",
        "4: the region text reads as UTF-8", "5: the region text \"北京  北京 010 中国移动\" is not four"}},
      {"names written as the default set writes them, neighbours joined",
       record("1380000 1380000", "北京市 北京 010 移动") + record("1380001 1380001", "北京 北京 010 中国移动"),
       {"1380000 1380001 北京 北京 010 中国移动"}, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<ImportResult> read = read_data(c.file);
    ASSERT_TRUE(read.ok()) << read.failure().message;
    std::vector<std::string> lines;
    for (const RangeLine& r : read->ranges)
      lines.push_back(std::to_string(r.low) + " " + std::to_string(r.high) + " " + read->regions[r.region]);
    EXPECT_EQ(lines, c.lines);
    ASSERT_EQ(read->problems.size(), c.problems.size());
    for (std::size_t i = 0; i < c.problems.size(); ++i) {
      const std::string problem = std::to_string(read->problems[i].line) + ": " + read->problems[i].message;
      EXPECT_EQ(problem.rfind(c.problems[i], 0), 0u) << problem;
    }
    EXPECT_EQ(read->hidden_records, c.hidden);
    EXPECT_EQ(read->keys_outside_prefixes, c.outside);
    EXPECT_EQ(read->rows, read->used + read->problems.size() + read->hidden_records);
  }
}

TEST(DataFileReader, RenamesAreCountedByRecord) {
  const Result<ImportResult> read =
      read_data(record("1380000 1380000", "北京市 北京 010 移动") + record("1380001 1380001", "北京市 北京 010 移动") +
                       record("1380002 1380002", "北京 北京 010 电信虚拟"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->renamed.shortened_provinces, (std::map<std::string, std::uint64_t>{{"北京市", 2}}));
  EXPECT_EQ(read->renamed.expanded_card_types, (std::map<std::string, std::uint64_t>{{"移动", 2}, {"电信虚拟", 1}}));
}

TEST(DataFileReader, StopsWhereQueriesFailAndSaysWhatFollowsAnEndMark) {
  const Result<ImportResult> bad_bound =
      read_data(record("1380000 1380000", "北京 北京 010 中国移动") + "13O0001 1380001 A B C D\r\n");
  ASSERT_FALSE(bad_bound.ok());
  EXPECT_EQ(bad_bound.failure().line, 2u);
  EXPECT_NE(bad_bound.failure().message.find("Invalid numeric input."), std::string::npos);

  const Result<ImportResult> bom = read_data("\xEF\xBB\xBF" + record("1380000 1380000", "北京 北京 010 中国移动"));
  ASSERT_FALSE(bom.ok());
  EXPECT_NE(bom.failure().message.find("byte order mark"), std::string::npos) << bom.failure().message;

  const Result<ImportResult> marked = read_data(record("1380000 1380000", "北京 北京 010 中国移动") + "\x1A\r\n" +
                                                       record("1380001 1380001", "北京 北京 010 中国移动"));
  ASSERT_TRUE(marked.ok());
  EXPECT_EQ(marked->ranges.size(), 1u);
  EXPECT_EQ(marked->text_after_end_mark_line, 2u);
  const Result<ImportResult> clean_end = read_data(record("1380000 1380000", "北京 北京 010 中国移动") + "\x1A\r\n");
  ASSERT_TRUE(clean_end.ok());
  EXPECT_EQ(clean_end->text_after_end_mark_line, 0u);
}

TEST(ImportFormats, KnownByTheirBytes) {
  PhoneDatRow entry{.prefix = 1300000, .card_type = 2, .province = "北京", .city = "北京", .zip = "100000",
                      .area_code = "010"};
  const std::string phonedat = write_phonedat("2302", {entry});
  const struct {
    const char* name;
    std::string bytes;
    std::string_view format;
  } cases[] = {
      {"a phone.dat", phonedat, "phonedat"},
      {"a phone.dat cut short: the index no longer fits", phonedat.substr(0, phonedat.size() - 1), "csv"},
      {"a data file", record("1380000 1380009", "北京 北京 010 中国移动") + "\r\n" + record("1380010 1380019", "A B C D"),
       "data"},
      {"a data file saved with a BOM (read as one, to say why it fails)",
       "\xEF\xBB\xBF" + record("1380000 1380009", "北京 北京 010 中国移动"), "data"},
      {"a data file ended by 0x1A", record("1380000 1380009", "北京 北京 010 中国移动") + "\x1A", "data"},
      {"a data file whose second record is broken", record("1380000 1380009", "北京 北京 010 中国移动") + "13O0 1 A\r\n",
       "data"},
      {"a data file's first line, then a table row", record("1380000 1380009", "北京 北京 010 中国移动") + "1,2\r\n",
       "csv"},
      {"CSV", "1380013,北京,北京,010,中国移动\n", "csv"},
      {"CSV of ranges with a header", "low,high,province,city,area_code,card_type\n1380000,1380009,北京,北京,010,移动\n",
       "csv"},
      {"TSV", "1380000\t1380009\t北京\t北京\t010\t中国移动\n", "csv"},
      {"a text of four digits and more", "2302 is a version\n", "csv"},
      {"nothing", "", "csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_of(c.bytes), c.format);
  }
}

}  // namespace
}  // namespace pevro::tools
