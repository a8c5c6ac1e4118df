// UTF-8 as the core checks, decodes and repairs it, and the names of the
// input encodings.
#include <gtest/gtest.h>

#include "utf8_text.h"

namespace pevro {
namespace {

TEST(Utf8TextTest, DecodesWellFormedCharactersOnly) {
  struct Case {
    std::string bytes;
    char32_t code_point;
    std::size_t length;  // 0: not well-formed
  };
  const Case cases[] = {
      {"a", 'a', 1},
      {"\xC2\xA0", 0xA0, 2},
      {"北", 0x5317, 3},
      {"\xEF\xBB\xBF", 0xFEFF, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\x80", 0, 0},              // a trail byte alone
      {"\xC0\xAF", 0, 0},          // overlong '/'
      {"\xE0\x80\xB1", 0, 0},      // overlong '1'
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xE5\x8C", 0, 0},          // cut short
      {"\xE5" "a\x8C", 0, 0},      // not continued
      {"\xF8\x88\x80\x80\x80", 0, 0},
  };
  for (const Case& c : cases) {
    const Utf8Char u = decode_utf8_char(c.bytes, 0);
    EXPECT_EQ(u.length, c.length) << c.bytes;
    if (c.length > 0) {
      EXPECT_EQ(u.code_point, c.code_point) << c.bytes;
    }
  }
  for (const char32_t c : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string bytes;
    append_utf8_char(bytes, c);
    const Utf8Char u = decode_utf8_char(bytes, 0);
    EXPECT_EQ(u.code_point, c) << code_point_name(c);
    EXPECT_EQ(u.length, bytes.size()) << code_point_name(c);
  }
}

// The check passes ASCII a word at a time; a fault just after, inside or
// just before such a word is still found where it is.
TEST(Utf8TextTest, FindsTheFirstInvalidByteAnywhere) {
  const std::size_t npos = std::string_view::npos;
  struct Case {
    std::string bytes;
    std::size_t first_invalid;
  };
  const Case cases[] = {
      {"", npos},
      {"abcdefgh", npos},
      {"abcdefgh北京 abc", npos},
      {"abcdefgh\xFF", 8},
      {"abcdefg\xFF" "abcdefgh", 7},
      {"abcdefghijklmnop\xC0\xAF", 16},
      {"北京abcdefghij\xE5\x8C", 16},
      {"北京abcdefghi\xED\xA0\x80xyz", 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_invalid_utf8(c.bytes), c.first_invalid) << c.bytes;
    EXPECT_EQ(is_valid_utf8(c.bytes), c.first_invalid == npos) << c.bytes;
  }
}

TEST(Utf8TextTest, SanitizeKeepsValidUtf8AndReplacesTheRest) {
  EXPECT_EQ(sanitize_utf8("北京"), "北京");
  EXPECT_EQ(sanitize_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(sanitize_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
  EXPECT_EQ(sanitize_utf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
  EXPECT_TRUE(is_valid_utf8("北京 abc"));
  for (const char* bad : {"\xFF", "\xED\xA0\x80", "\xC0\xAF", "\xE5\x8C", "\xF4\x90\x80\x80"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
  // A column counts what sanitizing shows: each bad byte is one character.
  EXPECT_EQ(utf8_length(""), 0u);
  EXPECT_EQ(utf8_length("北京 abc"), 6u);
  EXPECT_EQ(utf8_length("a\xFF" "b\xE5\x8C"), 5u);
}

}  // namespace
}  // namespace pevro
