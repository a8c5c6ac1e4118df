// What the readers of outside text do before the rows: the one decision on
// an input's opening (refused, its encoding and form, a table's separator),
// then its text as UTF-8, read again where it turns out not to be UTF-8;
// the read-ahead it looks through, and UTF-16 made UTF-8 on the way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "csv_reader.h"
#include "gb18030_text.h"
#include "input_encoding.h"
#include "pausing_source.h"
#include "read_ahead.h"
#include "test_files.h"
#include "text_input.h"
#include "utf16_source.h"

namespace pevro {
namespace {

using testing::gbk;
using testing::PausingInput;
using testing::TempDir;
using testing::utf16;

std::string read_all(ByteSource& source) {
  std::string out;
  char buffer[5];  // smaller than some characters' UTF-8
  for (std::size_t n; (n = source.read(buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Every decision on one input's opening, and the text read after it. The
// opening is the real megabyte unless a case says less.
TEST(TextInputTest, DecidesOnceFromTheOpeningAndReadsTheTextSo) {
  const std::string utf8_rows = "姓名,手机\n张三,13800138000\n";
  const std::string gbk_row = gbk("李四,13900139000\n");
  const std::string gbk_row_text = "李四,13900139000\n";
  std::string utf8_megabyte, ascii_megabyte;
  while (utf8_megabyte.size() <= kOpeningBytes) utf8_megabyte += "张三,13800138000\n";
  while (ascii_megabyte.size() <= kOpeningBytes) ascii_megabyte += "0,13800138000\n";
  const std::size_t megabyte_lines = static_cast<std::size_t>(std::count(utf8_megabyte.begin(), utf8_megabyte.end(), '\n'));
  const std::size_t ascii_lines = static_cast<std::size_t>(std::count(ascii_megabyte.begin(), ascii_megabyte.end(), '\n'));
  enum class Pass { kOnce, kAgain, kCannotAgain };
  const std::string kWholeAsGb18030 = "(every byte read as GB18030)";
  struct Case {
    const char* name;
    std::string bytes;
    TextChoices choices{};
    bool pipe = false;
    std::size_t pause_at = SIZE_MAX;  // a pipe whose writer waits after these bytes
    std::string refusal{};            // the reason, when refused
    std::optional<InputEncoding> encoding{};
    char separator = ',';
    std::string text{};  // as text() gives it, read again where the pass says
    Pass pass = Pass::kOnce;
    std::string notes{};  // before, how it was read, after
    std::string summary{};  // encoding_name() once the rows settled it as `encoding`
  };
  const Case cases[] = {
      {"UTF-8", utf8_rows, {}, false, SIZE_MAX, "", InputEncoding::kUtf8, ',', utf8_rows, Pass::kOnce, "", "UTF-8"},
      {"GBK", gbk("姓名,手机\n") + gbk_row, {}, false, SIZE_MAX, "", InputEncoding::kGbk, ',',
       "姓名,手机\n" + gbk_row_text, Pass::kOnce, "in is not UTF-8 (line 1); read it as GB18030 (--encoding utf-8 reads it as UTF-8)\n",
       "GB18030"},
      {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + utf8_rows, {}, false, SIZE_MAX, "", InputEncoding::kUtf8, ',',
       utf8_rows},
      {"a GB18030 byte order mark", "\x84\x31\x95\x33" + gbk_row, {}, false, SIZE_MAX, "", InputEncoding::kGbk, ',',
       gbk_row_text, Pass::kOnce, "read in as GB18030\n"},
      {"UTF-16 from pandas: commas", utf16(u"phone,名\r\n13800138000,张三\r\n"), {}, false, SIZE_MAX, "",
       InputEncoding::kUtf8, ',', "phone,名\r\n13800138000,张三\r\n", Pass::kOnce, "", "UTF-16LE"},
      {"UTF-16 from Excel: tabs, big-endian", utf16(u"\r\n名\tphone\r\n", true), {}, false, SIZE_MAX, "",
       InputEncoding::kUtf8, '\t', "\r\n名\tphone\r\n", Pass::kOnce, "", "UTF-16BE"},
      {"UTF-16 cut inside a character", utf16(u"a,b\n") + "c", {}, false, SIZE_MAX, "", InputEncoding::kUtf8, ',',
       "a,b\n", Pass::kOnce, "in: the UTF-16 text ends inside a character; its last byte is left out\n"},
      {"a tab after blank lines", " \r\n\t\nid\tphone\n", {}, false, SIZE_MAX, "", InputEncoding::kUtf8, '\t',
       " \r\n\t\nid\tphone\n"},
      {"a named separator wins", "id\tphone\n", {.separator = ','}, false, SIZE_MAX, "", InputEncoding::kUtf8, ',',
       "id\tphone\n"},
      {"lines have no separator", "a\tb\n", {.table = false}, false, SIZE_MAX, "", InputEncoding::kUtf8, ',', "a\tb\n"},
      {"a named encoding wins over a byte order mark, said once", utf16(u"a"), {.encoding = InputEncoding::kUtf8},
       false, SIZE_MAX, "", InputEncoding::kUtf8, ',', utf16(u"a"), Pass::kOnce,
       "in starts with a UTF-16LE byte order mark, but is read as UTF-8 as --encoding says (--encoding auto reads it "
       "as UTF-16LE)\n",
       "UTF-8 (--encoding)"},
      {"... and its own mark is none of the text", "\x84\x31\x95\x33" + gbk_row, {.encoding = InputEncoding::kGbk},
       false, SIZE_MAX, "", InputEncoding::kGbk, ',', gbk_row_text, Pass::kOnce, "read in as GB18030\n"},
      {"UTF-8 named keeps bytes that are not", gbk_row, {.encoding = InputEncoding::kUtf8}, false, SIZE_MAX, "",
       InputEncoding::kUtf8, ',', gbk_row},
      {"... and so does a UTF-8 mark", "\xEF\xBB\xBF" + utf8_megabyte + gbk_row, {}, false, SIZE_MAX, "",
       InputEncoding::kUtf8, ',', utf8_megabyte + gbk_row},
      {"a file mixing both: all GB18030", "张三\n" + gbk_row, {}, false, SIZE_MAX, "", InputEncoding::kGbk, ',',
       kWholeAsGb18030, Pass::kOnce,
       "in: line 1 is UTF-8 text and line 2 is not: every row is read as GB18030, so UTF-8 rows show other "
       "characters (--encoding utf-8 reads them as UTF-8 and refuses the others)\n"},
      {"an .xlsx workbook", std::string("PK\x03\x04\x14\0\x06\0", 8), {}, false, SIZE_MAX,
       "is a ZIP file, such as an .xlsx workbook, not text: make CSV of it first, e.g. xlsx2csv FILE.xlsx > "
       "FILE.csv (Debian package xlsx2csv)"},
      {"a workbook whatever is named", "PK\x03\x04", {.encoding = InputEncoding::kGbk, .separator = ','}, false,
       SIZE_MAX, "is a ZIP file, such as an .xlsx workbook"},
      {"an .xls workbook", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", {}, false, SIZE_MAX,
       "is an Office file, such as an .xls workbook"},
      {"a gzip file", "\x1F\x8B\x08", {}, false, SIZE_MAX, "is compressed with gzip"},
      {"GBK after a megabyte of UTF-8: read again", utf8_megabyte + gbk_row, {}, false, SIZE_MAX, "",
       InputEncoding::kUtf8, ',', kWholeAsGb18030, Pass::kAgain,
       "in is not UTF-8 from line " + std::to_string(megabyte_lines + 1) +
           " on, after lines that were: read it again whole as GB18030 (--encoding utf-8 reads it as UTF-8)\n"},
      {"... from a pipe, which cannot be", utf8_megabyte + gbk_row, {}, true, SIZE_MAX, "", InputEncoding::kUtf8,
       ',', "", Pass::kCannotAgain},
      {"GBK after a megabyte of ASCII, from a pipe", ascii_megabyte + gbk_row, {}, true, SIZE_MAX, "", std::nullopt,
       ',', ascii_megabyte + gbk_row_text, Pass::kOnce,
       "in is not UTF-8 (line " + std::to_string(ascii_lines + 1) +
           "); read it as GB18030 (--encoding utf-8 reads it as UTF-8)\n",
       "ASCII"},
      {"a pipe that pauses after ASCII: the first other row decides", "id,phone\n" + gbk_row, {}, true, 9, "",
       std::nullopt, ',', "id,phone\n" + gbk_row_text, Pass::kOnce,
       "in is not UTF-8 (line 2); read it as GB18030 (--encoding utf-8 reads it as UTF-8)\n"},
      {"a pipe that pauses after UTF-8 is decided by it", "名\n" + gbk_row, {}, true, 4, "", InputEncoding::kUtf8,
       ',', "", Pass::kCannotAgain},
      {"an empty input", "", {}, false, SIZE_MAX, "", InputEncoding::kUtf8, ','},
  };
  for (const Case& c : cases) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
      SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block));
      if (block < 4096 && c.bytes.size() > 4096) continue;  // a megabyte in small blocks proves nothing more
      PausingInput raw(c.bytes, block, c.pause_at);
      const TextInput::Rewind rewind = [&] {
        if (c.pipe) return false;
        raw.rewind();
        return true;
      };
      std::optional<TextInput> input;
      try {
        input.emplace(raw, "in", c.choices, rewind);
      } catch (const InputRefused& refused) {
        EXPECT_EQ(std::string(refused.what()).substr(0, 3 + c.refusal.size()), "in " + c.refusal);
        EXPECT_EQ(refused.reason().substr(0, c.refusal.size()), c.refusal);
        continue;
      }
      ASSERT_EQ(c.refusal, "");
      EXPECT_EQ(input->verdict().encoding, c.encoding);
      EXPECT_EQ(input->separator(), c.separator);
      std::string text = read_all(input->text(block));
      Pass pass = Pass::kOnce;
      if (input->needs_reading_again()) {
        pass = input->read_again_as_gb18030() ? Pass::kAgain : Pass::kCannotAgain;
        if (pass == Pass::kAgain) text = read_all(input->text());
      }
      EXPECT_EQ(pass, c.pass);
      EXPECT_FALSE(input->fault());
      if (c.text == kWholeAsGb18030) {
        EXPECT_TRUE(input->read_as_gb18030());
        std::string all;
        std::size_t bad = 0;
        bool cut = false;
        ASSERT_TRUE(gb18030_to_utf8(c.bytes, all, bad, cut));
        EXPECT_TRUE(text == all);
      } else if (pass == Pass::kOnce) {
        EXPECT_TRUE(text == c.text) << text.substr(0, 100);
      }
      EXPECT_EQ(joined(input->notes_before()) + joined(input->reading_notes()) + joined(input->notes_after()),
                c.notes);
      if (!c.summary.empty()) {
        EXPECT_EQ(input->encoding_name(c.encoding), c.summary);
      }
    }
  }
}

// The plain mode's rows are the bytes as they came, a mark's too; only what
// is no text is refused, as in every mode.
TEST(TextInputTest, RowsAsTheyCameAreOnlyLookedAtForARefusal) {
  const std::string marked = "\xEF\xBB\xBF" "13800138000\n";
  for (const std::string& bytes : {utf16(u"13800138000\n"), marked, gbk("张三\n")}) {
    PausingInput raw(bytes, 7, SIZE_MAX);
    TextInput input(raw, "in", TextChoices{.table = false, .decode = false});
    EXPECT_FALSE(input.verdict().encoding);
    EXPECT_FALSE(input.verdict().utf16());
    EXPECT_EQ(read_all(input.rows()), bytes);
    EXPECT_EQ(joined(input.notes_before()), "");
  }
  PausingInput workbook(std::string("PK\x03\x04\x14\0", 6), 7, SIZE_MAX);
  EXPECT_THROW(TextInput(workbook, "in", TextChoices{.table = false, .decode = false}), InputRefused);
}

// A table's first line that holds anything: what check and pevro-lookup
// tell a table by.
TEST(TextInputTest, FirstFilledLineSkipsBlankLines) {
  EXPECT_FALSE(first_filled_line(""));
  EXPECT_FALSE(first_filled_line(" \r\n\t\n"));
  const std::optional<FilledLine> line = first_filled_line("\r\n \nid,phone\r\n1,2\n");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->number, 3u);
  EXPECT_EQ(line->bytes, "id,phone\r");
  EXPECT_EQ(first_filled_line("last")->bytes, "last");
}

// A byte that neither encoding reads stops the text at its line.
TEST(TextInputTest, AByteNeitherEncodingReadsStopsTheTextAtItsLine) {
  for (const auto& [bytes, line] : {std::pair<std::string, std::uint64_t>{"ok\n\x80\n", 2}, {"ok\nok\n\x81", 3}}) {
    PausingInput raw(bytes, 1, SIZE_MAX);
    TextInput input(raw, "in", TextChoices{});
    EXPECT_EQ(read_all(input.text(1)), "ok\n" + std::string(line == 3 ? "ok\n" : ""));
    ASSERT_TRUE(input.fault());
    EXPECT_EQ(input.fault()->line, line);
    EXPECT_NE(input.fault()->message.find("is neither UTF-8 nor GB18030"), std::string::npos);
  }
}

TEST(ReadAheadTest, LooksAheadThenGivesEverythingFromTheStart) {
  const std::string bytes = "\xEF\xBB\xBF" + std::string(100000, 'a') + "tail";
  for (const std::size_t block : {1, 7, 1 << 16}) {
    SCOPED_TRACE(block);
    PausingInput inner(bytes, block, SIZE_MAX);
    ReadAhead source(inner);
    EXPECT_EQ(source.ahead(10), bytes.substr(0, 10));
    EXPECT_FALSE(source.ended());
    source.skip(3);
    EXPECT_EQ(source.ahead(4), bytes.substr(0, 4));  // always from the first byte
    char two[2];
    ASSERT_EQ(source.read(two, 2), 2u);
    EXPECT_TRUE(source.restart());  // nothing past the head given out yet
    EXPECT_EQ(read_all(source), bytes);
    EXPECT_FALSE(source.restart());
  }
  // A writer that pauses: what came is looked at, without waiting for more.
  PausingInput pipe("13800138000\n13900139000\n", 1, 12);
  ReadAhead paused(pipe);
  EXPECT_EQ(paused.ahead_arrived(1 << 20, kTellingBytes), "13800138000\n");
  EXPECT_FALSE(paused.ended());
  EXPECT_EQ(read_all(paused), "13800138000\n13900139000\n");
}

// A program that writes one line to a pipe and waits for its answer: the
// opening is what came, not a megabyte that never comes.
TEST(ReadAheadTest, APipeWhoseWriterWaitsIsLookedAtOnWhatCame) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "13800138000\n", 12), 12);
  {
    PausingSource reader(ends[0]);
    TextInput input(reader, "stdin", TextChoices{});
    EXPECT_FALSE(input.verdict().encoding);  // ASCII so far: the first other row settles it
    char line[12];
    EXPECT_EQ(input.rows().read(line, sizeof line), 12u);
    EXPECT_FALSE(input.rows().ready());
  }
  ::close(ends[0]);
  ::close(ends[1]);
  // A file never pauses.
  TempDir dir;
  const int file = ::open(dir.write("f", "x").c_str(), O_RDONLY);
  EXPECT_TRUE(PausingSource(file).ready());
  ::close(file);
}

// A pipe whose writer sends one piece at a time and waits for the answers
// to it: a read past what was sent would wait for ever, so it fails the
// test instead, naming how much the reader had already been given.
class WaitingWriter final : public ByteSource {
 public:
  explicit WaitingWriter(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    if (sent_ == pieces_.size()) return 0;
    if (sent_ == sent_before_answers_) {
      ADD_FAILURE() << "read of piece " << sent_ << ", which is sent once the answers came";
      return 0;
    }
    const std::string& piece = pieces_[sent_++];
    EXPECT_LE(piece.size(), size);
    std::copy(piece.begin(), piece.end(), buffer);
    return piece.size();
  }
  void close() override {}
  bool ready() override { return false; }
  // The writer sends pieces up to `n` (then waits for answers).
  void send_up_to(std::size_t n) { sent_before_answers_ = n; }

 private:
  std::vector<std::string> pieces_;
  std::size_t sent_ = 0;
  std::size_t sent_before_answers_ = 1;
};

TEST(InputPauseTest, WhatArrivedIsGivenBeforeAReadThatWaits) {
  // The encoding is decided on a whole line once the writer pauses.
  WaitingWriter opening({"1\n", "\xEF\xBB"});
  ReadAhead line(opening);
  EXPECT_EQ(line.ahead_arrived(kOpeningBytes, kTellingBytes), "1\n");
  // Before a line or the longest byte order mark, it waits for more.
  WaitingWriter half_mark({"\xEF\xBB", "\xBF" "1\n", "x"});
  half_mark.send_up_to(2);
  ReadAhead mark(half_mark);
  EXPECT_EQ(mark.ahead_arrived(kOpeningBytes, kTellingBytes), "\xEF\xBB\xBF" "1\n");
  // The signature of an .xls workbook is longer than that: read to its end.
  WaitingWriter workbook({"\xD0\xCF\x11\xE0", "\xA1", "\xB1", "\x1A", "\xE1", "x"});
  workbook.send_up_to(5);
  EXPECT_THROW(TextInput(workbook, "stdin", TextChoices{}), InputRefused);

  // A table's records: each given before the read of the piece after it,
  // however the pieces cut them, a byte order mark's first byte included.
  WaitingWriter table({"\xEF", "\xBB\xBF" "13800138000,a", "\n13912345678", ",b\n", "1\n"});
  CsvReader reader(table);
  CsvRecord record;
  const std::pair<std::size_t, const char*> answers[] = {{3, "13800138000,a"}, {4, "13912345678,b"}, {5, "1"}};
  for (const auto& [pieces, expected] : answers) {
    table.send_up_to(pieces);
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(record.text, expected);
  }
  table.send_up_to(6);
  EXPECT_FALSE(reader.next(record));
}

std::string read_utf16(const std::string& bytes, bool big_endian, std::size_t block, bool* odd = nullptr) {
  testing::MemorySource inner(bytes, block);
  Utf16Source source(inner, big_endian);
  std::string out = read_all(source);
  if (odd) *odd = source.odd_byte_at_end();
  return out;
}

TEST(Utf16SourceTest, GivesUtf8AndKeepsWhatIsNoCharacter) {
  struct Case {
    std::u16string text;
    std::string utf8;
  };
  const Case cases[] = {
      {u"张三\t13800138000\r\n", "张三\t13800138000\r\n"},
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {u"\U0001F600x", "\xF0\x9F\x98\x80x"},  // a pair, wherever the blocks cut it
      {u"x\xD83D", "x\xED\xA0\xBD"},           // half a pair at the end, as UTF-8 would give its value
      {u"\xDE00x\xD83Dy", "\xED\xB8\x80x\xED\xA0\xBDy"},
  };
  for (const Case& c : cases) {
    for (const std::size_t block : {1, 2, 3, 4, 1 << 16}) {
      EXPECT_EQ(read_utf16(utf16(c.text, false, false), false, block), c.utf8) << block;
      EXPECT_EQ(read_utf16(utf16(c.text, true, false), true, block), c.utf8) << block;
    }
  }
  bool odd = false;
  EXPECT_EQ(read_utf16(utf16(u"ab", false, false) + "c", false, 1, &odd), "ab");
  EXPECT_TRUE(odd);
  EXPECT_EQ(read_utf16(utf16(u"ab", false, false), false, 1, &odd), "ab");
  EXPECT_FALSE(odd);
}

TEST(InputEncodingTest, NamesBothFrontEndsAccept) {
  struct Case {
    std::string_view name;
    std::optional<InputEncoding> encoding;
  };
  const Case cases[] = {
      {"auto", InputEncoding::kAuto},   {"utf-8", InputEncoding::kUtf8},  {"utf8", InputEncoding::kUtf8},
      {"UTF-8", InputEncoding::kUtf8},  {"gbk", InputEncoding::kGbk},     {"GBK", InputEncoding::kGbk},
      {"gb18030", InputEncoding::kGbk}, {"GB18030", InputEncoding::kGbk}, {"latin1", std::nullopt},
      {"", std::nullopt},               {"UTF8", std::nullopt},           {"utf-8 ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_input_encoding(c.name), c.encoding) << c.name;
}

}  // namespace
}  // namespace pevro
