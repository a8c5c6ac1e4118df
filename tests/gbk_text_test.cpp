#include <gtest/gtest.h>

#include "gbk_text.h"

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

TEST(GbkTextTest, SanitizeKeepsValidUtf8AndReplacesTheRest) {
  EXPECT_EQ(sanitize_utf8("北京"), "北京");
  EXPECT_EQ(sanitize_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(sanitize_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
  EXPECT_EQ(sanitize_utf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
  EXPECT_TRUE(is_valid_utf8("北京 abc"));
  for (const char* bad : {"\xFF", "\xED\xA0\x80", "\xC0\xAF", "\xE5\x8C", "\xF4\x90\x80\x80"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
}

}  // namespace
}  // namespace pevro
