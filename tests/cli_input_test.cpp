// The command line's readers of outside text: written numbers under
// --normalize, and CSV records.
#include <gtest/gtest.h>

#include "csv_reader.h"
#include "number_normalizer.h"
#include "test_files.h"

namespace pevro::cli {
namespace {

TEST(NormalizeTest, WrittenFormsAndRefusals) {
  struct Case {
    std::string written;
    std::string digits;   // empty: refused
    std::string refusal;  // a part of the reason
  };
  const Case cases[] = {
      {"13800138000", "13800138000", ""},
      {"138 0013 8000", "13800138000", ""},
      {"138-0013-8000", "13800138000", ""},
      {"138.0013.8000", "13800138000", ""},
      {"(138)0013-8000", "13800138000", ""},
      {"\t138\u30000013\u00a08000 ", "13800138000", ""},  // tab, ideographic and no-break spaces
      {"138\u20140013\u20138000", "13800138000", ""},       // em and en dashes
      {"+8613800138000", "13800138000", ""},
      {"+86 (138) 0013-8000", "13800138000", ""},
      {"008613800138000", "13800138000", ""},
      {"0086 138 0013 8000", "13800138000", ""},
      {"8613800138000", "13800138000", ""},
      {"86-138-0013-8000", "13800138000", ""},
      {"１３８００１３８０００", "13800138000", ""},                    // full-width digits
      {"＋８６ （１３８）００１３－８０００．", "13800138000", ""},  // and full-width signs
      {"86123456789", "", "do not start with 1"},  // eleven digits: 86 is not dropped
      {"", "", "no digits"},
      {" - ( ) ", "", "no digits"},
      {"1380013800", "", "not eleven digits"},
      {"013800138000", "", "not eleven digits"},
      {"138001380001", "", "not eleven digits"},
      {"8686 13800138000", "", "not eleven digits"},
      {"0086008613800138000", "", "not eleven digits"},
      {"23800138000", "", "do not start with 1"},
      {"+86 23800138000", "", "do not start with 1"},
      {"+1 650 253 0000", "", "country code other than +86"},
      {"+0086 13800138000", "", "country code other than +86"},
      {"138+00138000", "", "'+' stands only"},
      {"++8613800138000", "", "'+' stands only"},
      {"1380013800O", "", "character other than"},
      {"138/0013/8000", "", "character other than"},
      {"13800138000\xFF", "", "character other than"},  // not UTF-8
      {"13800138000\xE3\x80", "", "character other than"},  // cut short
  };
  for (const Case& c : cases) {
    const NormalizedNumber n = normalize_written_number(c.written);
    EXPECT_EQ(n.digits(), c.digits) << c.written;
    if (c.digits.empty()) {
      EXPECT_FALSE(n.ok) << c.written;
      EXPECT_NE(n.refusal.find(c.refusal), std::string_view::npos) << c.written << ": " << n.refusal;
      EXPECT_TRUE(n.refusal.starts_with("not a mobile number")) << n.refusal;
    }
  }
}

TEST(CsvReaderTest, RecordsWhateverTheBlockSize) {
  struct Record {
    std::vector<std::string> fields;
    std::size_t line;
    bool malformed = false;
  };
  struct Case {
    std::string csv;
    std::vector<Record> records;
  };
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
  };
  // Also taken as batches take them: the quote-free lines that plain_lines()
  // gives, one at a time, split at their commas, and next() for the rest.
  const auto plain_record = [](std::string_view line, std::size_t number) {
    line.remove_suffix(line.ends_with("\r\n") ? 2 : 1);
    Record record{{}, number};
    for (std::size_t start = 0;;) {
      const std::size_t comma = line.find(',', start);
      record.fields.emplace_back(line.substr(start, comma - start));
      if (comma == std::string_view::npos) return record;
      start = comma + 1;
    }
  };
  for (const bool plain : {false, true}) {
    for (const std::size_t block : {1, 2, 3, 7, 1 << 20}) {
      for (const Case& c : cases) {
        testing::MemorySource source(c.csv, block);
        CsvReader reader(source, block);
        CsvRecord record;
        std::vector<Record> got;
        for (;;) {
          std::size_t first_line = 0;
          const std::string_view lines = plain ? reader.plain_lines(first_line) : std::string_view();
          if (!lines.empty()) {
            const std::size_t end = lines.find('\n') + 1;
            got.push_back(plain_record(lines.substr(0, end), first_line));
            reader.consume_plain_lines(end, 1);
          } else if (reader.next(record)) {
            got.push_back({std::vector<std::string>(record.fields.begin(), record.fields.end()), record.line,
                           !record.problem.empty()});
          } else {
            break;
          }
        }
        ASSERT_EQ(got.size(), c.records.size()) << c.csv << " block " << block << (plain ? " plain" : "");
        for (std::size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].fields, c.records[i].fields) << c.csv << " block " << block;
          EXPECT_EQ(got[i].line, c.records[i].line) << c.csv << " block " << block;
          EXPECT_EQ(got[i].malformed, c.records[i].malformed) << c.csv << " block " << block;
        }
      }
    }
  }
}

TEST(CsvReaderTest, WrittenFieldsReadBackTheSame) {
  const std::vector<std::string> fields = {"", "plain", "a,b", "say \"hi\"", "two\nlines", "cr\r", " spaced ",
                                           "北京"};
  std::string csv;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) csv += ',';
    append_csv_field(csv, fields[i]);
  }
  EXPECT_EQ(csv, ",plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\", spaced ,北京");
  testing::MemorySource source(csv + "\r\n");
  CsvReader reader(source);
  CsvRecord record;
  ASSERT_TRUE(reader.next(record));
  EXPECT_EQ(std::vector<std::string>(record.fields.begin(), record.fields.end()), fields);
  EXPECT_FALSE(reader.next(record));
}

}  // namespace
}  // namespace pevro::cli
