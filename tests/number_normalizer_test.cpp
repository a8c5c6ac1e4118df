// Written numbers, as the library and the programs' tables read them.
#include <gtest/gtest.h>

#include "number_normalizer.h"

namespace pevro {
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
      {"\xC0\xB1" "3800138000", "", "character other than"},  // an overlong '1' is no digit
      // As spreadsheets and ERP systems write a number column back out
      {"13800138000.0", "13800138000", ""},
      {"13800138000.00", "13800138000", ""},
      {" 13800138000. ", "13800138000", ""},
      {"１３８００１３８０００．０", "13800138000", ""},
      {"=\"13800138000\"", "13800138000", ""},
      {"'13800138000", "13800138000", ""},
      {"1.3800138000E+10", "13800138000", ""},  // every digit still there
      {"1.3800138000e10", "13800138000", ""},
      {"1380013800.0", "", "whole part is not eleven digits"},  // a float is never read as digits
      {"1.3800138000", "", "a decimal number with a fraction"},
      {"13800138000.5", "", "a decimal number with a fraction"},
      {"138.00138000", "", "a decimal number with a fraction"},  // one dot is a decimal point
      {"1.38001E+10", "", "scientific form and dropped digits"},
      {"1.38E+10", "", "scientific form and dropped digits"},
      {"1.38001380001E+10", "", "a decimal number with a fraction"},
      {"1.3800138000E-10", "", "a decimal number with a fraction"},
      {"=\"1380013800\"", "", "not eleven digits"},
      {"=13800138000", "", "character other than"},
  };
  for (const Case& c : cases) {
    const NormalizedNumber n = normalize_written_number(c.written);
    EXPECT_EQ(n.digits(), c.digits) << c.written;
    if (c.digits.empty()) {
      EXPECT_FALSE(n.ok) << c.written;
      const std::string_view reason = refusal_text(n.refusal);
      EXPECT_NE(reason.find(c.refusal), std::string_view::npos) << c.written << ": " << reason;
      EXPECT_TRUE(reason.starts_with("not a mobile number")) << reason;
    }
  }
}

}  // namespace
}  // namespace pevro
