#include <gtest/gtest.h>

#include "gbk_text.h"
#include "utf8_text.h"

namespace pevro {
namespace {

TEST(GbkTextTest, RoundTripsChineseText) {
  std::string gbk;
  ASSERT_TRUE(utf8_to_gbk("北京 中国移动 010", gbk));
  EXPECT_EQ(gbk, "\xB1\xB1\xBE\xA9 \xD6\xD0\xB9\xFA\xD2\xC6\xB6\xAF 010");
  EXPECT_EQ(gbk_to_utf8(gbk), "北京 中国移动 010");
}

TEST(GbkTextTest, UndecodableBytesBecomeReplacementCharacters) {
  EXPECT_EQ(gbk_to_utf8("a\x80" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(gbk_to_utf8("\xB1"), "\xEF\xBF\xBD");            // cut in the middle of a character
  EXPECT_EQ(gbk_to_utf8("\xB1\xB1\xFF"), "北\xEF\xBF\xBD");
}

TEST(GbkTextTest, RefusesWhatGbkCannotHold) {
  std::string out;
  EXPECT_FALSE(utf8_to_gbk("\xF0\x9F\x98\x80", out));  // an emoji
  EXPECT_FALSE(utf8_to_gbk("\xC3", out));              // broken UTF-8
}

}  // namespace
}  // namespace pevro

namespace pevro {
namespace {

std::string utf8_of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Every character the code page holds, from both ends: each decodable byte
// pair decodes to a character that encodes back to the same pair, and each
// encodable character decodes back to itself.
TEST(GbkTextTest, EveryHeldCharacterRoundTrips) {
  std::size_t pairs = 0;
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0x00; trail <= 0xFF; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      if (gbk_char_length(bytes, 0) != 2) continue;
      ++pairs;
      const std::string text = gbk_to_utf8(bytes);
      std::string back;
      ASSERT_TRUE(utf8_to_gbk(text, back)) << std::hex << lead << trail;
      ASSERT_EQ(back, bytes) << std::hex << lead << trail;
    }
  }
  EXPECT_EQ(pairs, 21791u);

  std::size_t encodable = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string gbk;
    if (!utf8_to_gbk(utf8_of(c), gbk)) continue;
    ++encodable;
    ASSERT_EQ(first_invalid_gbk(gbk), std::string::npos) << code_point_name(c);
    ASSERT_EQ(gbk_to_utf8(gbk), utf8_of(c)) << code_point_name(c);
  }
  EXPECT_EQ(encodable, 128u + 21791u);
}

TEST(GbkTextTest, WhatTheCodePageDoesNotHold) {
  std::string out;
  EXPECT_FALSE(utf8_to_gbk("中国移动€", out));  // 0x80 is the euro only in code page 936
  EXPECT_EQ(first_invalid_gbk("\x80"), 0u);
  EXPECT_EQ(first_invalid_gbk("ok\xAA\xA1"), 2u);          // user-defined area
  EXPECT_EQ(first_invalid_gbk("\xFE\xFE"), 0u);            // user-defined area
  EXPECT_EQ(first_invalid_gbk("\x81\x30\x81\x30"), 0u);    // a GB18030 four-byte form
  EXPECT_EQ(first_invalid_gbk("\xB1\xB1\xBE\xA9"), std::string::npos);
  EXPECT_EQ(gbk_to_utf8("\xA1\xA4"), "\xC2\xB7");          // code page 936's middle dot
  // An unmapped pair is one unknown character; an ASCII byte after a lone
  // lead byte stays itself.
  EXPECT_EQ(gbk_to_utf8("\xAA\xA1x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(gbk_to_utf8("\xA1@"), "\xEF\xBF\xBD@");  // 0xA140 is user-defined
}

TEST(GbkTextTest, FirstUnencodableNamesItsCharacter) {
  auto u = first_unencodable("中国移动€");
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->character, 4u);
  EXPECT_EQ(u->offset, 12u);
  EXPECT_EQ(code_point_name(u->code_point), "U+20AC");
  u = first_unencodable("ab\xFF");
  ASSERT_TRUE(u.has_value());
  EXPECT_TRUE(u->invalid_utf8);
  EXPECT_EQ(u->character, 2u);
  EXPECT_FALSE(first_unencodable("北京 abc\x1A").has_value());
  EXPECT_EQ(code_point_name(0xFEFF), "U+FEFF");
}

}  // namespace
}  // namespace pevro
