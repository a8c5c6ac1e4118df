// The core's CSV reader and writer, which both front ends read and write
// their tables with.
#include <gtest/gtest.h>

#include <algorithm>

#include "csv_reader.h"
#include "csv_writer.h"
#include "test_files.h"

namespace pevro {
namespace {

struct Record {
  std::vector<std::string> fields;
  std::size_t line;
  bool malformed = false;
};

std::vector<Record> read_records(std::string_view csv, std::size_t block, const CsvDialect& dialect,
                                 bool reread_problems = false) {
  testing::MemorySource source{std::string(csv), block};
  CsvReader reader(source, block, dialect);
  CsvRecord record;
  std::vector<Record> got;
  while (reader.next(record)) {
    got.push_back({{record.fields.begin(), record.fields.end()}, record.line, !record.problem.empty()});
    if (reread_problems && !record.problem.empty()) reader.reread_after_first_line(record);
  }
  return got;
}

std::string with_delimiter(std::string s, char delimiter) {
  std::replace(s.begin(), s.end(), ',', delimiter);
  return s;
}

TEST(CsvReaderTest, RecordsWhateverTheBlockSizeAndDelimiter) {
  struct Case {
    std::string csv;
    std::vector<Record> records;
  };
  // Written with commas; each is read again with its commas made tabs and
  // semicolons.
  const Case cases[] = {
      {"", {}},
      {"a,b\r\nc,d\n", {{{"a", "b"}, 1}, {{"c", "d"}, 2}}},
      {"a,b", {{{"a", "b"}, 1}}},
      {"\xEF\xBB\xBF" "a,b\n", {{{"a", "b"}, 1}}},                // BOM dropped at the start only
      {"x\n\xEF\xBB\xBF" "a\n", {{{"x"}, 1}, {{"\xEF\xBB\xBF" "a"}, 2}}},
      {"\n\r\n", {{{""}, 1}, {{""}, 2}}},                          // an empty line is a row
      {"a,\n,", {{{"a", ""}, 1}, {{"", ""}, 2}}},
      {"\"x,y\",\"say \"\"hi\"\"\",\"\"\n", {{{"x,y", "say \"hi\"", ""}, 1}}},
      {"\"two\r\nlines\",z\r\nnext", {{{"two\r\nlines", "z"}, 1}, {{"next"}, 3}}},
      {"\"\"\"\"", {{{"\""}, 1}}},
      {"ab\"c,d", {{{"ab\"c", "d"}, 1}}},                          // a quote inside a bare field is text
      {"a\rb,c\r", {{{"a\rb", "c\r"}, 1}}},                        // a CR without LF is text
      {"\"ab\"c,d\nok\n", {{{"abc", "d"}, 1, true}, {{"ok"}, 2}}},
      {"\"open,\nx", {{{"open,\nx"}, 1, true}}},
      {" \"a\", b \n", {{{" \"a\"", " b "}, 1}}},                  // spaces are text
  };
  // Also taken as batches take them: the quote-free lines that plain_lines()
  // gives, one at a time, split at their delimiters, and next() for the rest.
  const auto plain_record = [](std::string_view line, std::size_t number, char delimiter) {
    line.remove_suffix(line.ends_with("\r\n") ? 2 : 1);
    Record record{{}, number};
    for (std::size_t start = 0;;) {
      const std::size_t at = line.find(delimiter, start);
      record.fields.emplace_back(line.substr(start, at - start));
      if (at == std::string_view::npos) return record;
      start = at + 1;
    }
  };
  for (const char delimiter : {',', '\t', ';'}) {
    const CsvDialect dialect{.delimiter = delimiter};
    for (const bool plain : {false, true}) {
      for (const std::size_t block : {1, 2, 3, 7, 1 << 20}) {
        for (const Case& c : cases) {
          const std::string csv = with_delimiter(c.csv, delimiter);
          testing::MemorySource source(csv, block);
          CsvReader reader(source, block, dialect);
          CsvRecord record;
          std::vector<Record> got;
          for (;;) {
            std::size_t first_line = 0;
            const std::string_view lines = plain ? reader.plain_lines(first_line) : std::string_view();
            if (!lines.empty()) {
              const std::size_t end = lines.find('\n') + 1;
              got.push_back(plain_record(lines.substr(0, end), first_line, delimiter));
              reader.consume_plain_lines(end, 1);
            } else if (reader.next(record)) {
              got.push_back({std::vector<std::string>(record.fields.begin(), record.fields.end()), record.line,
                             !record.problem.empty()});
            } else {
              break;
            }
          }
          const std::string where = csv + " block " + std::to_string(block) + (plain ? " plain" : "");
          ASSERT_EQ(got.size(), c.records.size()) << where;
          for (std::size_t i = 0; i < got.size(); ++i) {
            std::vector<std::string> expected;
            for (const std::string& f : c.records[i].fields) expected.push_back(with_delimiter(f, delimiter));
            EXPECT_EQ(got[i].fields, expected) << where;
            EXPECT_EQ(got[i].line, c.records[i].line) << where;
            EXPECT_EQ(got[i].malformed, c.records[i].malformed) << where;
          }
        }
      }
    }
  }
}

// A record longer than the limit is one refused record, however the input
// is cut into blocks; its bytes are passed over to the first line end at
// or after the limit, line breaks in quotes before it still counted.
TEST(CsvReaderTest, RecordsPastTheLimitAreRefusedAndPassedOver) {
  constexpr std::size_t kLimit = 8;
  struct Case {
    std::string csv;
    std::vector<Record> records;  // `malformed`: refused as too long
  };
  const Case cases[] = {
      {"12345678\nabc\n", {{{"12345678"}, 1}, {{"abc"}, 2}}},                // exactly the limit
      {"12345678\r\nabc", {{{"12345678"}, 1}, {{"abc"}, 2}}},                // CR LF is no part of it
      {"123456789\nabc\n", {{{""}, 1, true}, {{"abc"}, 2}}},
      {"a,b,c,d,e\r\n\"x\"", {{{""}, 1, true}, {{"x"}, 2}}},
      {"\"a\nbcdefghij\"\nnext\n", {{{""}, 1, true}, {{"next"}, 3}}},       // the quoted LF still counts
      {"\"12345\n7890\nabc\"\nnext", {{{""}, 1, true}, {{"abc\""}, 3}, {{"next"}, 4}}},
      {std::string(100000, 'x'), {{{""}, 1, true}}},                        // no line end at all
      {std::string(100000, '\0') + "\n1,2\n", {{{""}, 1, true}, {{"1", "2"}, 2}}},
  };
  for (const std::size_t block : {1, 3, 16, 1 << 20}) {
    for (const Case& c : cases) {
      testing::MemorySource source(c.csv, block);
      CsvReader reader(source, block, {}, kLimit);
      CsvRecord record;
      std::vector<Record> got;
      while (reader.next(record)) {
        got.push_back({{record.fields.begin(), record.fields.end()}, record.line, record.too_long});
        if (record.too_long) {
          EXPECT_EQ(record.problem, "longer than 8 bytes, the limit of a row; passed over to the next line end");
          EXPECT_TRUE(record.text.empty());
        }
      }
      const std::string where = c.csv.substr(0, 40) + " block " + std::to_string(block);
      ASSERT_EQ(got.size(), c.records.size()) << where;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].fields, c.records[i].fields) << where;
        EXPECT_EQ(got[i].line, c.records[i].line) << where;
        EXPECT_EQ(got[i].malformed, c.records[i].malformed) << where;
      }
    }
  }
}

// The leniencies a hand-made table needs: TSV whose quotes are text, and
// spaces around quoted fields.
TEST(CsvReaderTest, DialectsForHandMadeTables) {
  struct Case {
    CsvDialect dialect;
    std::string csv;
    std::vector<Record> records;
  };
  const Case cases[] = {
      {{.delimiter = '\t', .quotes = false},
       "a\t\"b\t\"c\"\n\"x\r\ny",
       {{{"a", "\"b", "\"c\""}, 1}, {{"\"x"}, 2}, {{"y"}, 3}}},
      {{.spaces_around_quotes = true},
       "1, \"北京\" ,x\n  y ,\"z\"  \r\n \"a\"b,c\n\"\" ,  \n",
       {{{"1", "北京", "x"}, 1},
        {{"  y ", "z"}, 2},
        {{"ab", "c"}, 3, true},  // text after the closing quote is still a fault
        {{"", "  "}, 4}}},
      // A table for import whose ignored note holds a line break
      {{.spaces_around_quotes = true},
       "1380013,北京,北京,010,中国移动,\"见\r\n备注\"\r\n1380014,北京,北京,010,中国移动,\r\n",
       {{{"1380013", "北京", "北京", "010", "中国移动", "见\r\n备注"}, 1},
        {{"1380014", "北京", "北京", "010", "中国移动", ""}, 3}}},
  };
  for (const Case& c : cases) {
    for (const std::size_t block : {1, 2, 3, 7, 1 << 20}) {
      const std::vector<Record> got = read_records(c.csv, block, c.dialect);
      ASSERT_EQ(got.size(), c.records.size()) << c.csv << " block " << block;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].fields, c.records[i].fields) << c.csv << " block " << block;
        EXPECT_EQ(got[i].line, c.records[i].line) << c.csv << " block " << block;
        EXPECT_EQ(got[i].malformed, c.records[i].malformed) << c.csv << " block " << block;
      }
    }
  }
}

// One stray quote need not swallow the lines after it: a reader that names
// problems by line takes back all but the record's first line.
TEST(CsvReaderTest, StrayQuoteCostsOnlyItsOwnLine) {
  struct Case {
    std::string csv;
    std::vector<Record> records;
  };
  const Case cases[] = {
      {"1,\"open\n2,b\n3,c\n", {{{"1", "open\n2,b\n3,c\n"}, 1, true}, {{"2", "b"}, 2}, {{"3", "c"}, 3}}},
      {"1,\"a\r\n2,b\"x\n3,c", {{{"1", "a\r\n2,bx"}, 1, true}, {{"2", "b\"x"}, 2}, {{"3", "c"}, 3}}},
      {"\"ok\nstill\",1\n2\n", {{{"ok\nstill", "1"}, 1}, {{"2"}, 3}}},  // well-formed: nothing taken back
  };
  for (const Case& c : cases) {
    for (const std::size_t block : {1, 2, 3, 7, 1 << 20}) {
      const std::vector<Record> got = read_records(c.csv, block, {}, true);
      ASSERT_EQ(got.size(), c.records.size()) << c.csv << " block " << block;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].fields, c.records[i].fields) << c.csv << " block " << block;
        EXPECT_EQ(got[i].line, c.records[i].line) << c.csv << " block " << block;
        EXPECT_EQ(got[i].malformed, c.records[i].malformed) << c.csv << " block " << block;
      }
    }
  }
}

// Lines and columns as a message gives them: a field after a line break in
// quotes is on a later line, a column counts characters, and a doubled
// quote is two of them.
TEST(CsvReaderTest, FieldPositionsByLineAndColumn) {
  const std::string csv = "\xEF\xBB\xBFid,note,city\r\n7,\"two\nlines\",\"北\"\"京\",z\n";
  for (const std::size_t block : {1, 5, 1 << 20}) {
    testing::MemorySource source(csv, block);
    CsvReader reader(source, block);
    CsvRecord header, row;
    ASSERT_TRUE(reader.next(header));
    // A record is valid until the next call: its positions are taken first.
    const CsvPosition after_bom = header.position(1, 0);
    EXPECT_EQ(after_bom.line, 1u);
    EXPECT_EQ(after_bom.column, 4u) << "the BOM is not a column; block " << block;
    ASSERT_TRUE(reader.next(row));
    ASSERT_EQ(row.fields.size(), 4u);
    ASSERT_EQ(row.fields[2], "北\"京");
    EXPECT_FALSE(row.quoted(0));
    EXPECT_TRUE(row.quoted(1));
    struct Case {
      std::size_t field;
      std::size_t offset;
      std::size_t line, column;
    };
    const Case cases[] = {
        {0, 0, 2, 1},  {1, 0, 2, 4},
        {1, 4, 3, 1},  // "lines", after the line break
        {2, 0, 3, 9},  {2, 4, 3, 12},  // 京, after 北 and the doubled quote
        {3, 0, 3, 15},
    };
    for (const Case& c : cases) {
      const CsvPosition p = row.position(c.field, c.offset);
      EXPECT_EQ(p.line, c.line) << "field " << c.field << " offset " << c.offset << " block " << block;
      EXPECT_EQ(p.column, c.column) << "field " << c.field << " offset " << c.offset << " block " << block;
    }
  }
}

TEST(CsvWriterTest, WrittenFieldsReadBackTheSame) {
  const std::vector<std::string> fields = {"", "plain", "a,b", "say \"hi\"", "two\nlines", "cr\r", " spaced ",
                                           "北京", "\xEF\xBB\xBF" "bom", "tab\there"};
  struct Case {
    CsvStyle style;
    std::string written;
  };
  const Case cases[] = {
      {{}, ",plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\", spaced ,北京,\"\xEF\xBB\xBF" "bom\",tab\there"},
      {{.quote_edge_spaces = true},
       ",plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\",\" spaced \",北京,\"\xEF\xBB\xBF" "bom\",tab\there"},
      {{.delimiter = '\t'},
       "\tplain\ta,b\t\"say \"\"hi\"\"\"\t\"two\nlines\"\t\"cr\r\"\t spaced \t北京\t\"\xEF\xBB\xBF" "bom\"\t\"tab\there\""},
  };
  std::vector<std::string_view> views(fields.begin(), fields.end());
  for (const Case& c : cases) {
    std::string csv;
    append_csv_fields(csv, views, c.style);
    EXPECT_EQ(csv, c.written);
    const std::vector<Record> back = read_records(csv + "\r\n", 3, {.delimiter = c.style.delimiter});
    ASSERT_EQ(back.size(), 1u) << c.written;
    EXPECT_EQ(back[0].fields, fields) << c.written;
    EXPECT_FALSE(back[0].malformed) << c.written;
  }
}

}  // namespace
}  // namespace pevro
