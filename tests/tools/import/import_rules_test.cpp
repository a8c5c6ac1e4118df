// The rules import reads a table by: which first row is a header, ranges,
// what is refused (with line and column) and what is rewritten (and said).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/formats.h"
#include "import/table_reader.h"
#include "input_verdict.h"
#include "test_files.h"

namespace pevro::tools {
namespace {

struct Outcome {
  std::vector<std::string> lines;     // "low high region"
  std::vector<std::string> problems;  // "line:column message-start"
  std::string fatal;
};

// As import reads a file: the separator and encoding found by the text kit.
Result<ImportResult> read_table(const std::string& bytes) {
  BytesInput input(bytes);
  return import_format_named("csv")->read(input, TableOptions{});
}

Outcome import_of(const std::string& utf8) {
  Result<ImportResult> read = read_table(utf8);
  Outcome o;
  if (!read) {
    o.fatal = read.failure().message;
    return o;
  }
  const ImportResult& r = *read;
  for (const RangeLine& range : r.ranges)
    o.lines.push_back(std::to_string(range.low) + " " + std::to_string(range.high) + " " + r.regions[range.region]);
  for (const Failure& p : r.problems)
    o.problems.push_back(std::to_string(p.line) + ":" + std::to_string(p.column) + " " + p.message);
  return o;
}

struct ImportCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
  std::vector<std::string> problems;
};

const std::string kBeijing = "北京 北京 010 中国移动";

TEST(ImportRules, Table) {
  const ImportCase cases[] = {
      {"a bad first row is data, not a header",
       "1380000-1380099,北京,北京,010,中国移动\n1390519,江苏,常州,0519,中国移动\n",
       {"1390519 1390519 江苏 常州 0519 中国移动"},
       {"1:1 prefix \"1380000-1380099\""}},
      {"Chinese header in its own order",
       "城市,省份,号段,卡型,区号\n北京,北京,1380000,中国移动,010\n", {"1380000 1380000 " + kBeijing}, {}},
      {"Chinese range header, 前缀 and 运营商 too",
       "起始\t结束\t省份\t城市\t区号\t运营商\n1380000\t1380099\t北京\t北京\t010\t中国移动\n",
       {"1380000 1380099 " + kBeijing}, {}},
      {"BOM before an English header, CR LF line ends",
       "\xEF\xBB\xBFlow,high,province,city,area_code,card_type\r\n1380000,1380001,北京,北京,010,中国移动\r\n",
       {"1380000 1380001 " + kBeijing}, {}},
      {"range rows merge with prefix rows of the same text",
       "low,high,province,city,area_code,card_type\n1380002,1380005,北京,北京,010,中国移动\n"
       "1380000,1380001,北京,北京,010,中国移动\n",
       {"1380000 1380005 " + kBeijing}, {}},
      {"reversed range", "low,high,province,city,area_code,card_type\n1380005,1380002,北京,北京,010,中国移动\n", {},
       {"2:0 low 1380005 is above h"}},
      {"a range given twice with other text is left out whole",
       "low,high,province,city,area_code,card_type\n1380000,1380009,北京,北京,010,中国移动\n"
       "1380009,1380019,上海,上海,021,中国移动\n",
       {"1380000 1380009 " + kBeijing}, {"3:0 prefix 1380009 was alre"}},
      {"a row left out holds nothing: a later row may give its prefixes",
       "low,high,province,city,area_code,card_type\n1380000,1380000,北京,北京,010,中国移动\n"
       "1380000,1380001,上海,上海,021,中国移动\n1380001,1380001,广东,深圳,0755,中国移动\n",
       {"1380000 1380000 " + kBeijing, "1380001 1380001 广东 深圳 0755 中国移动"},
       {"3:0 prefix 1380000 was already given on line 2"}},
      {"a range over every prefix stays one range",
       "low,high,province,city,area_code,card_type\n1000000,9999999,未知,未知,未知,中国移动\n"
       "1380000,1380000,未知,未知,未知,中国移动\n",
       {"1000000 9999999 未知 未知 未知 中国移动"}, {}},
      {"a character GBK cannot hold, with its column", "1380013,北京,北京,010,中国移动€\n", {},
       {"1:23 card type \"中国移动"}},
      {"area code without its leading zero", "1380013,北京,北京,10,中国移动\n", {}, {"1:15 area code \"10\" has l"}},
      {"unknown area code is fine", "1380013,北京,北京,未知,中国移动\n", {"1380013 1380013 北京 北京 未知 中国移动"}, {}},
      {"area codes other than 未知 or 0 and two or three digits, with the reason",
       "1380013,广东,广州,020-,中国移动\n1380014,广东,广州,0,中国移动\n1380015,广东,广州,07550,中国移动\n"
       "1380016,广东,广州,O20,中国移动\n",
       {},
       {"1:15 area code \"020-\" is neither 未知 nor 0 followed by two or three digits",
        "2:15 area code \"0\" is neither", "3:15 area code \"07550\" is neither", "4:15 area code \"O20\" is neither"}},
      {"a text whose GBK bytes read as Chinese in UTF-8 too, which check would take for the wrong encoding",
       "1380013,鋩丂,鋩丂,010,鋩丂\n1380014,鋩丂,鋩丂,010,中国移动\n1380015,未知,未知,未知,未知\n",
       {"1380014 1380014 鋩丂 鋩丂 010 中国移动", "1380015 1380015 未知 未知 未知 未知"},
       {"1:0 the text \"鋩丂 鋩丂 010 鋩丂\" would be written as GBK bytes that are also valid UTF-8"}},
      {"card types written short are written in full",
       "1380013,北京,北京,010,移动\n1380014,北京,北京,010,虚拟联通\n1380015,北京,北京,010,广电虚拟运营商\n"
       "1380016,北京,北京,010,中国铁通\n",
       {"1380013 1380013 北京 北京 010 中国移动", "1380014 1380014 北京 北京 010 中国联通虚拟运营商",
        "1380015 1380015 北京 北京 010 中国广电虚拟运营商", "1380016 1380016 北京 北京 010 中国铁通"},
       {}},
      {"province suffixes are written short",
       "1380013,北京市,北京,010,中国移动\n1380014,广西壮族自治区,南宁,0771,中国移动\n1380015,黑龙江省,哈尔滨,0451,中国移动\n",
       {"1380013 1380013 " + kBeijing, "1380014 1380014 广西 南宁 0771 中国移动",
        "1380015 1380015 黑龙江 哈尔滨 0451 中国移动"},
       {}},
      {"a province with a city in it is kept as written", "1380013,北京朝阳,北京,010,中国移动\n",
       {"1380013 1380013 北京朝阳 北京 010 中国移动"}, {}},
      {"a quoted line break in an ignored note column",
       "号段,省份,城市,区号,卡型,备注\r\n1380013,北京,北京,010,中国移动,\"见\r\n备注\"\r\n1380014,北京,北京,010,中国移动,\r\n",
       {"1380013 1380014 " + kBeijing}, {}},
      {"a fault after a quoted line break is placed on its own line",
       "号段,备注,省份,城市,区号,卡型\n1380013,\"a\nb\",北京,北京,10,中国移动\n", {}, {"3:10 area code \"10\""}},
      {"spaces around a bare field are padding, in quotes they are the field's",
       "1380013, 北京 ,北京,010,中国移动\n1380014,\"北京 \",北京,010,中国移动\n", {"1380013 1380013 " + kBeijing},
       {"2:10 province \"北京 \" holds a space"}},
  };
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = import_of(c.input);
    EXPECT_EQ(o.lines, c.lines);
    ASSERT_EQ(o.problems.size(), c.problems.size());
    for (std::size_t i = 0; i < c.problems.size(); ++i)
      EXPECT_EQ(o.problems[i].rfind(c.problems[i], 0), 0u) << o.problems[i];
    EXPECT_EQ(o.fatal, "");
  }
}

TEST(ImportRules, ShortenedProvincesAndExpandedCardTypesAreCounted) {
  Result<ImportResult> r = read_table("1380013,北京市,北京,010,中国移动\n1380014,北京市,北京,010,移动\n1380015,北京,北京,010,移动\n");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->renamed.shortened_provinces, (std::map<std::string, std::uint64_t>{{"北京市", 2}}));
  EXPECT_EQ(r->renamed.expanded_card_types, (std::map<std::string, std::uint64_t>{{"移动", 2}}));
  EXPECT_EQ(r->used, 3u);
}

TEST(ImportRules, HeaderThatLacksAColumnIsRefused) {
  EXPECT_NE(import_of("prefix,province\n1380013,北京\n").fatal, "");
  EXPECT_NE(import_of("low,prefix,province,city,area_code,card_type\n").fatal, "");
  Result<std::vector<Column>> ranges = parse_column_order("low,high,province,city,area_code,card_type");
  EXPECT_TRUE(ranges.ok()) << ranges.failure().message;
  EXPECT_FALSE(parse_column_order("low,province,city,area_code,card_type").ok());
}

// A table that turns out not to be UTF-8 past its first megabyte, after
// text read as UTF-8, is read again whole as GB18030, as a table looked at
// whole first would be; a pipe, which cannot be read again, is refused
// with the way out. Within the first megabyte, a pipe is read as GB18030
// from the start, as a file is.
TEST(ImportRules, ATableThatTurnsOutNotUtf8IsReadAgainAsGb18030) {
  class Pipe final : public Input {
   public:
    explicit Pipe(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(char* buffer, std::size_t size) override { return bytes_.read(buffer, size); }
    void close() override {}
    const std::string& name() const override { return name_; }
    bool rewind() override { return false; }

   private:
    BytesInput bytes_;
    std::string name_ = "standard input";
  };
  const ImportFormat* csv = import_format_named("csv");
  ASSERT_NE(csv, nullptr);
  const std::string gbk_row = pevro::testing::gbk("1380014,北京,北京,010,中国移动\n");
  for (const std::size_t utf8_rows : {3000, 30000}) {  // 120 KB and 1.2 MB
    SCOPED_TRACE(utf8_rows);
    std::string table;
    for (std::size_t row = 0; row < utf8_rows; ++row) table += "1380013,北京,北京,010,中国移动\n";
    table += gbk_row;
    const bool past_the_opening = table.size() > pevro::kOpeningBytes;

    BytesInput file(table);
    const Result<ImportResult> automatic = csv->read(file, TableOptions{});
    BytesInput again(table);
    const Result<ImportResult> forced = csv->read(again, TableOptions{.encoding = InputEncoding::kGbk});
    ASSERT_TRUE(automatic.ok() && forced.ok());
    EXPECT_TRUE(automatic->read_as_gb18030);
    EXPECT_EQ(automatic->first_non_utf8_line, utf8_rows + 1);
    EXPECT_EQ(automatic->regions, forced->regions);
    EXPECT_EQ(automatic->unusable, forced->unusable);
    EXPECT_EQ(automatic->used, forced->used);
    ASSERT_EQ(automatic->text_notes.size(), 1u);
    EXPECT_NE(automatic->text_notes[0].find(past_the_opening ? "read it again whole as GB18030" : "every row is read as GB18030"),
              std::string::npos) << automatic->text_notes[0];

    Pipe pipe(table);
    const Result<ImportResult> piped = csv->read(pipe, TableOptions{});
    ASSERT_EQ(piped.ok(), !past_the_opening);
    if (past_the_opening) {
      EXPECT_EQ(piped.failure().line, utf8_rows + 1);
      EXPECT_NE(piped.failure().message.find("--encoding gbk"), std::string::npos) << piped.failure().message;
    } else {
      EXPECT_EQ(piped->regions, forced->regions);
    }
  }
}

// A row longer than the limit is refused with its line and the limit, and
// the rows after it are read.
TEST(ImportRules, ARowLongerThanTheLimitIsLeftOutAndReadingGoesOn) {
  const std::string table = "1380013,北京,北京,010,中国移动\n" + std::string(100, 'x') +
                            "\n1380014,北京,北京,010,中国移动\n\"" + std::string(100, 'y') + "\n1380015,北京,北京,010,中国移动\n";
  BytesInput input(table);
  const Result<ImportResult> read = import_format_named("csv")->read(input, TableOptions{.reading = {.max_row_bytes = 64}});
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read->problems.size(), 2u);
  EXPECT_EQ(read->problems[0].line, 2u);
  EXPECT_EQ(read->problems[1].line, 4u);
  EXPECT_NE(read->problems[0].message.find("longer than 64 bytes"), std::string::npos) << read->problems[0].message;
  EXPECT_EQ(read->used, 3u);
  EXPECT_EQ(read->rows, 5u);
}

}  // namespace
}  // namespace pevro::tools
