// import's table reader: merging, column orders, and rows refused with
// their lines.
#include <gtest/gtest.h>

#include "import/formats.h"

namespace pevro::tools {
namespace {

std::vector<std::string> lines_of(const ImportResult& r) {
  std::vector<std::string> lines;
  for (const RangeLine& range : r.ranges)
    lines.push_back(std::to_string(range.low) + " " + std::to_string(range.high) + " " + r.regions[range.region]);
  return lines;
}

std::vector<std::uint64_t> problem_lines(const ImportResult& r) {
  std::vector<std::uint64_t> lines;
  for (const Failure& p : r.problems) lines.push_back(p.line);
  return lines;
}

ImportResult import_text(const std::string& text, const std::optional<std::vector<Column>>& order = std::nullopt) {
  // As import reads a file named UTF-8, so each field that is not UTF-8 is
  // refused by itself; the separator found by the text kit.
  BytesInput input(text);
  Result<ImportResult> r =
      import_format_named("csv")->read(input, TableOptions{.order = order, .encoding = InputEncoding::kUtf8});
  EXPECT_TRUE(r.ok()) << r.failure().message;
  return r ? *r : ImportResult{};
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

  Result<std::vector<Column>> order = parse_column_order("card_type,_,prefix,province,city,area_code");
  ASSERT_TRUE(order.ok()) << order.failure().message;
  EXPECT_EQ(lines_of(import_text("中国联通,x,1300000,\"天津\",天津,022\n", *order)),
            std::vector<std::string>{"1300000 1300000 天津 天津 022 中国联通"});
  EXPECT_FALSE(parse_column_order("prefix,province,city").ok());
  EXPECT_FALSE(parse_column_order("prefix,province,city,area,card,zip").ok());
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
      "1380005,\"北京,北京,010,中国移动\n" // 8 unterminated quote: lines 9 and 10 still read
      "1380000,上海,上海,021,中国移动\n"   // 9 prefix of line 1 with other fields
      "1380006,北京,北京,010,\xB1\xB1\n"   // 10 not UTF-8
  );
  EXPECT_EQ(problem_lines(r), (std::vector<std::uint64_t>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(lines_of(r), std::vector<std::string>{"1380000 1380000 北京 北京 010 中国移动"});
}

}  // namespace
}  // namespace pevro::tools
