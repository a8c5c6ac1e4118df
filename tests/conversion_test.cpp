#include <gtest/gtest.h>

#include <random>
#include <string>

#include "number_conversion.h"
#include "number_query.h"

namespace pevro {
namespace {

struct Case {
  std::string text;
  std::int32_t value;
  bool clean;
};

// Readable names in test listings.
void PrintTo(const Case& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class ConversionTest : public ::testing::TestWithParam<Case> {};

TEST_P(ConversionTest, GivesValueAndCleanFlag) {
  const Case& c = GetParam();
  const Conversion result = convert_number(c.text);
  EXPECT_EQ(result.value, c.value) << '"' << c.text << '"';
  EXPECT_EQ(result.clean, c.clean) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConversionTest,
    ::testing::Values(
        // nothing to convert
        Case{"", 0, false}, Case{"   ", 0, false}, Case{"+", 0, false}, Case{"-", 0, false},
        Case{"  -", 0, false}, Case{"+-5", 0, false}, Case{"\t1300000", 0, false},
        Case{"abc1391234", 0, false},
        // decimal, clean and early stops (value unsigned, sign not applied)
        Case{"1300000", 1300000, true}, Case{"0", 0, true}, Case{"00000001234567", 1234567, true},
        Case{"  +1000000", 1000000, true}, Case{"-1391234", -1391234, true},
        Case{"13912345678", 1391234567, false}, Case{" 13912345678", 1391234567, false},
        Case{"1391234abc", 1391234, false}, Case{"-1391234a", 1391234, false}, Case{"-12a", 12, false},
        Case{"13O0000", 13, false}, Case{"1300000 ", 1300000, false},
        // the 32-bit edges
        Case{"2147483647", 2147483647, true}, Case{"2147483648", INT32_MIN, false},
        Case{"2147483649", -2147483647, false}, Case{"-2147483648", INT32_MIN, true},
        Case{"-2147483649", 2147483647, false}, Case{"21474836480", INT32_MIN, false},
        Case{"4294967295", 429496729, false},
        // hexadecimal markers
        Case{"$F4240", 1000000, true}, Case{"x1391234", 20517428, true}, Case{"x139123", 1282339, true},
        Case{"xabc", 2748, true}, Case{"X10", 16, true}, Case{"0x10", 16, true}, Case{"0X1f", 31, true},
        Case{"-$10", -16, true}, Case{"$FFFFFFFF", -1, true}, Case{"$7FFFFFFF", 2147483647, true},
        Case{"$FFFFFFFFF", -1, false}, Case{"$", 0, false}, Case{"0x", 0, false}, Case{"-x", 0, false},
        Case{"$G", 0, false}, Case{"$12G", 18, false}, Case{"0y5", 0, false}));

TEST(ConversionStopTest, NamesTheRuleThatFired) {
  EXPECT_EQ(convert_number("").stop, ConversionStop::kEmpty);
  EXPECT_EQ(convert_number(" -").stop, ConversionStop::kNoDigits);
  EXPECT_EQ(convert_number("12a").stop, ConversionStop::kBadCharacter);
  EXPECT_EQ(convert_number("13912345678").stop, ConversionStop::kTooLarge);
  EXPECT_EQ(convert_number("$").stop, ConversionStop::kNoHexDigits);
  EXPECT_EQ(convert_number("2147483648").stop, ConversionStop::kEnd);
}

// The batch reads the input check and the key in one pass; it must agree
// with the two separate readings on every kind of text, above all at the
// edges of the fast path: seven digits, overflow, a stop right after them.
TEST(TypedNumberTest, AgreesWithTheInputCheckAndTheKey) {
  const auto agrees = [](const std::string& text) {
    const TypedNumber typed = read_typed_number(text);
    EXPECT_EQ(typed.accepted, is_acceptable_number(text)) << '"' << text << '"';
    if (typed.accepted) {
      EXPECT_EQ(typed.key, lookup_key(text)) << '"' << text << '"';
    }
  };
  for (const char* text : {"13912345678", "1391234", "139123", "0000000", "0999999", "1000000", "00000001234567",
                           "2147483647", "2147483648", "4294967295", "4294967296", "21474836470", "9999999999",
                           "1391234abc", "1391234 5", "139123x", " 13912345678", "+1391234", "-1391234a",
                           "x1391234", "0x1391234", "$F4240", "13912345678901234567890", "", "21474836480", "2147483649x",
                           "2147483647", "02147483648", "2147483641", "214748364", "214748364:", "9999999", "12345678",
                           "1234567 8"}) {
    agrees(text);
  }
  std::mt19937 rng(11);
  const std::string alphabet = "0123456789012345678901234567890123456789 +-xX$aF/:";
  std::uniform_int_distribution<std::size_t> length(0, 14), pick(0, alphabet.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::size_t n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    agrees(text);
  }
}

}  // namespace
}  // namespace pevro
