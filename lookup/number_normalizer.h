// Written phone numbers as people type them into spreadsheets ("+86 138-0013-8000",
// "(138) 0013 8000", full-width digits) and as spreadsheets write them back
// (13800138000.0, ="13800138000", '13800138000) reduced to the eleven digits
// the lookup wants. The library reads every number this way, as the
// programs do wherever they read a table; the window keeps its own rule
// (number_query.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pevro {

// Why a text is no mobile number: a small fixed set, so that a batch can
// say it per row without text and a table can count rows by it.
enum class Refusal : std::uint8_t {
  kNone,
  kNoDigits,
  kBadCharacter,
  kMisplacedPlus,
  kForeignCountryCode,
  kWrongLength,
  kNotMobile,
  kDecimalFraction,
  kDecimalWrongLength,
  kDigitsDropped,
};
inline constexpr std::size_t kRefusalCount = 10;

// "not a mobile number: ..." (empty for kNone).
std::string_view refusal_text(Refusal refusal) noexcept;

struct NormalizedNumber {
  // Empty unless the text was a mobile number.
  std::string_view digits() const { return {buffer.data(), ok ? buffer.size() : 0}; }

  bool ok = false;
  std::array<char, 11> buffer{};
  // Why the text was refused.
  Refusal refusal = Refusal::kNone;
};

// Takes UTF-8 text, and reads it in these steps:
//   1. a spreadsheet's text forms are unwrapped: ="..." (an ERP's formula
//      that keeps the digits text) and a leading ' (Excel's text mark);
//   2. a number in scientific form (1.3800138000E+10) is read when it still
//      holds every digit, and refused when the spreadsheet dropped some
//      (1.38001E+10) or it has a fraction;
//   3. a decimal number, digits with one dot, is read as its whole part when
//      the fraction is zeros (13800138000.0, as pandas writes a number
//      column), and refused otherwise: a float is never read as digits;
//   4. the rest as people write numbers: spaces (also U+3000 and U+00A0),
//      tabs, dashes (also U+2010..U+2015, U+2212 and U+FF0D), dots (also
//      U+FF0E and U+3002; so 138.0013.8000 groups digits) and parentheses
//      (also U+FF08, U+FF09) go; full-width digits count as digits; a '+'
//      (or U+FF0B) may stand only before the first digit, and then the
//      digits must start with the country code 86. A leading "+86", "0086"
//      or "86" in front of eleven digits is dropped.
// What is left must be eleven digits starting with 1.
NormalizedNumber normalize_written_number(std::string_view utf8) noexcept;

}  // namespace pevro
