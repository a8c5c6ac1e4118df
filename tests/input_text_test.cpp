// What the readers of outside text do before the rows: deciding the
// encoding from the opening bytes, and UTF-16 made UTF-8 on the way.
#include <gtest/gtest.h>

#include "csv_reader.h"
#include "input_encoding.h"
#include "input_sniff.h"
#include "peeking_source.h"
#include "test_files.h"
#include "utf16_source.h"

namespace pevro {
namespace {

using Form = InputSniff::Form;

TEST(InputSniffTest, OpeningBytesDecideTheEncoding) {
  const std::string gbk_row = testing::gbk("张三,13800138000\n");
  struct Case {
    std::string opening;
    bool whole;
    Form form;
    std::optional<InputEncoding> encoding;
    std::size_t bom;
    std::size_t utf8_line = 0;   // the first line of UTF-8 text beyond ASCII
    std::size_t other_line = 0;  // the first line that is not UTF-8
  };
  const Case cases[] = {
      {"", true, Form::kText, InputEncoding::kUtf8, 0},
      {"id,phone\n1,13800138000\n", true, Form::kText, InputEncoding::kUtf8, 0},
      {"id,phone\n1,13800138000\n", false, Form::kText, std::nullopt, 0},  // ASCII so far decides nothing
      {"\xEF\xBB\xBFid\n", false, Form::kText, InputEncoding::kUtf8, 3},
      {"\x84\x31\x95\x33id\n", false, Form::kText, InputEncoding::kGbk, 4},
      {"\xFF\xFEi\0d\0", false, Form::kUtf16Le, std::nullopt, 2},
      {"\xFE\xFF\0i\0d", false, Form::kUtf16Be, std::nullopt, 2},
      {"PK\x03\x04\x14\0\0\0", false, Form::kZip, std::nullopt, 0},
      {"姓名,手机\n张三,13800138000\n", false, Form::kText, InputEncoding::kUtf8, 0, 1},
      {"id\n1\n" + gbk_row, false, Form::kText, InputEncoding::kGbk, 0, 0, 3},  // GBK on a later row
      {"名\n" + gbk_row, false, Form::kText, InputEncoding::kGbk, 0, 1, 2},      // both: mixed()
      {"id\n\xE5\xA7", false, Form::kText, InputEncoding::kUtf8, 0, 2},  // a character cut at the end
      {"id\n\xE5\xA7", true, Form::kText, InputEncoding::kGbk, 0, 0, 2},  // ... unless that is the end
  };
  for (const Case& c : cases) {
    const InputSniff sniff = sniff_input(c.opening, c.whole);
    EXPECT_EQ(sniff.form, c.form) << c.opening;
    EXPECT_EQ(sniff.encoding, c.encoding) << c.opening;
    EXPECT_EQ(sniff.bom_size, c.bom) << c.opening;
    EXPECT_EQ(sniff.first_utf8_line, c.utf8_line) << c.opening;
    EXPECT_EQ(sniff.first_other_line, c.other_line) << c.opening;
  }
}

TEST(InputSniffTest, PeekedBytesAreStillRead) {
  const std::string bytes = "\xEF\xBB\xBF" + std::string(100000, 'a') + "tail";
  for (const std::size_t block : {1, 7, 1 << 16}) {
    testing::MemorySource inner(bytes, block);
    PeekingSource source(inner);
    EXPECT_EQ(source.peek(10), bytes.substr(0, 10));
    EXPECT_FALSE(source.peeked_all());
    source.drop(3);
    std::string read;
    char buffer[5000];
    for (std::size_t n; (n = source.read(buffer, sizeof buffer)) > 0;) read.append(buffer, n);
    EXPECT_EQ(read, bytes.substr(3)) << block;
  }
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
  PeekingSource peeking(opening);
  EXPECT_EQ(peeking.peek_arrived(kSniffBytes, kSniffTellingBytes), "1\n");
  // Before a line or the longest byte order mark, it waits for more.
  WaitingWriter half_mark({"\xEF\xBB", "\xBF" "1\n", "x"});
  half_mark.send_up_to(2);
  PeekingSource peeking_mark(half_mark);
  EXPECT_EQ(peeking_mark.peek_arrived(kSniffBytes, kSniffTellingBytes), "\xEF\xBB\xBF" "1\n");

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

std::string utf16le(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

std::string read_utf16(const std::string& bytes, bool big_endian, std::size_t block, bool* odd = nullptr) {
  testing::MemorySource inner(bytes, block);
  Utf16Source source(inner, big_endian);
  std::string out;
  char buffer[3];  // smaller than one character's UTF-8
  for (std::size_t n; (n = source.read(buffer, sizeof buffer)) > 0;) out.append(buffer, n);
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
      EXPECT_EQ(read_utf16(utf16le(c.text), false, block), c.utf8) << block;
      std::string big = utf16le(c.text);
      for (std::size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
      EXPECT_EQ(read_utf16(big, true, block), c.utf8) << block;
    }
  }
  bool odd = false;
  EXPECT_EQ(read_utf16(utf16le(u"ab") + "c", false, 1, &odd), "ab");
  EXPECT_TRUE(odd);
  EXPECT_EQ(read_utf16(utf16le(u"ab"), false, 1, &odd), "ab");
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
