// The word tricks against the plain byte-by-byte answer, on text where the
// hit falls at every offset of a step and in the tail after the last one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "byte_words.h"

namespace pevro {
namespace {

// Offset just past the nth `c` in `s` (npos when there are fewer), and how
// many were seen up to it.
std::size_t after_nth_bytewise(std::string_view s, char c, std::size_t n, std::size_t& seen) {
  seen = 0;
  if (n == 0) return 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == c && ++seen == n) return i + 1;
  }
  return std::string_view::npos;
}

TEST(ByteWordsTest, AfterNthLineEndCountsAsByteByByte) {
  std::mt19937 random(11);
  for (const int density : {2, 13, 200}) {  // rows of about 1, 12 and 199 bytes, and runs of line ends
    for (int round = 0; round < 200; ++round) {
      std::string text(random() % 600, 'x');
      for (char& byte : text) {
        if (random() % density == 0) byte = '\n';
      }
      const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
      for (std::size_t n = 0; n <= lines + 1; ++n) {
        std::size_t seen = 0;
        std::size_t expected_seen = 0;
        const std::size_t at = byte_words::after_nth(text, '\n', n, seen);
        ASSERT_EQ(at, after_nth_bytewise(text, '\n', n, expected_seen)) << "n " << n << " in " << text.size();
        // n when found, else every one there is.
        ASSERT_EQ(seen, expected_seen);
      }
    }
  }
}

// One byte of 0x80 or above anywhere, in every step and the tail after the
// last one, and at every offset from a word boundary.
TEST(ByteWordsTest, IsAsciiFindsAHighByteAnywhere) {
  for (const std::size_t size : {0u, 1u, 7u, 8u, 63u, 64u, 65u, 130u, 200u}) {
    for (std::size_t start = 0; start < 3; ++start) {
      std::string text(size + start, 'a');
      const std::string_view view = std::string_view(text).substr(start);
      ASSERT_TRUE(byte_words::is_ascii(view)) << size;
      for (std::size_t at = 0; at < size; ++at) {
        for (const char high : {'\x80', '\xFF'}) {
          text[start + at] = high;
          ASSERT_FALSE(byte_words::is_ascii(view)) << size << " at " << at;
          text[start + at] = '\x7F';
          ASSERT_TRUE(byte_words::is_ascii(view)) << size << " at " << at;
        }
      }
    }
  }
}

}  // namespace
}  // namespace pevro
