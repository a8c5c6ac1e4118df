#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "import_table.h"
#include "test_files.h"
#include "tool_run.h"

namespace pevro::tools {
namespace {

using pevro::testing::gbk;
using pevro::testing::TempDir;
using testing::quote;
using testing::run;

std::vector<std::string> lines_of(const ImportResult& r) {
  std::vector<std::string> lines;
  for (const RangeLine& range : r.ranges)
    lines.push_back(std::to_string(range.low) + " " + std::to_string(range.high) + " " + r.regions[range.region]);
  return lines;
}

std::vector<std::uint64_t> problem_lines(const ImportResult& r) {
  std::vector<std::uint64_t> lines;
  for (const ImportProblem& p : r.problems) lines.push_back(p.line);
  return lines;
}

ImportResult import_text(const std::string& text, const std::optional<std::vector<Column>>& order = std::nullopt) {
  std::istringstream in(text);
  return import_table(in, order);
}

TEST(Import, MergesConsecutivePrefixesInAnyInputOrder) {
  ImportResult r = import_text(
      "\xEF\xBB\xBFprefix,province,city,area_code,card_type\r\n"
      "1380002,北京,北京,010,中国移动\r\n"
      "1380000,北京,北京,010,中国移动\r\n"
      "1380001,北京,北京,010,中国移动\r\n"
      "\r\n"
      "1380003,广东,深圳,0755,中国移动\r\n"
      "1380005,广东,深圳,0755,中国移动\r\n"
      "1380000,北京,北京,010,中国移动\r\n");  // repeated with the same fields: harmless
  EXPECT_TRUE(r.header);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(lines_of(r), (std::vector<std::string>{"1380000 1380002 北京 北京 010 中国移动",
                                                    "1380003 1380003 广东 深圳 0755 中国移动",
                                                    "1380005 1380005 广东 深圳 0755 中国移动"}));
}

TEST(Import, ColumnOrderFromHeaderOrOption) {
  const std::string tsv = "城市\t省份\t号段\t卡型\t区号\n深圳\t广东\t1380003\t中国移动\t0755\n";
  EXPECT_EQ(lines_of(import_text(tsv)), std::vector<std::string>{"1380003 1380003 广东 深圳 0755 中国移动"});

  std::string error;
  auto order = parse_column_order("card_type,_,prefix,province,city,area_code", error);
  ASSERT_TRUE(order.has_value()) << error;
  EXPECT_EQ(lines_of(import_text("中国联通,x,1300000,\"天津\",天津,022\n", order)),
            std::vector<std::string>{"1300000 1300000 天津 天津 022 中国联通"});
  EXPECT_FALSE(parse_column_order("prefix,province,city", error).has_value());
  EXPECT_FALSE(parse_column_order("prefix,province,city,area,card,zip", error).has_value());
}

TEST(Import, RefusesUnusableRowsWithTheirLines) {
  ImportResult r = import_text(
      "1380000,北京,北京,010,中国移动\n"   // 1 fine
      "138000,北京,北京,010,中国移动\n"    // 2 six digits
      "0380000,北京,北京,010,中国移动\n"   // 3 leading zero
      "1380001,北京,北京,010\n"            // 4 a column short
      "1380002,北 京,北京,010,中国移动\n"  // 5 space inside a field
      "1380003,北京,,010,中国移动\n"       // 6 empty field
      "1380004,北京,北京,010,中国移动😀\n" // 7 not encodable in GBK
      "1380005,\"北京,北京,010,中国移动\n" // 8 unterminated quote
      "1380000,上海,上海,021,中国移动\n"   // 9 prefix of line 1 with other fields
      "1380006,北京,北京,010,\xB1\xB1\n"   // 10 not UTF-8
  );
  EXPECT_EQ(problem_lines(r), (std::vector<std::uint64_t>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(lines_of(r), std::vector<std::string>{"1380000 1380000 北京 北京 010 中国移动"});
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ImportCommand, WritesNothingUnlessEveryRowIsUsableOrSkipBad) {
  TempDir dir;
  const auto input = dir.write("in.csv", "1380000,北京,北京,010,中国移动\n1380001,北京,北京\n1380002,北京,北京,010,中国移动\n");
  const auto out = dir.write("out.dat", "old contents\r\n");
  const std::string base = std::string(PEVRO_DATA_EXE) + " import -o " + quote(out.string()) + " ";

  testing::Run refused = run(base + quote(input.string()) + " 2>&1");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("in.csv:2:"), std::string::npos) << refused.out;
  EXPECT_EQ(read_file(out), "old contents\r\n");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

  testing::Run skipped = run(base + "--skip-bad " + quote(input.string()) + " 2>&1");
  EXPECT_EQ(skipped.status, 0) << skipped.out;
  EXPECT_EQ(read_file(out), "1380000 1380000 " + gbk("北京 北京 010 中国移动") + "\r\n" + "1380002 1380002 " +
                                gbk("北京 北京 010 中国移动") + "\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
}  // namespace pevro::tools
