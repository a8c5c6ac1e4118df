#include "number_normalizer.h"

#include <cstdint>

#include "utf8_text.h"

namespace pevro {
namespace {

constexpr std::size_t kMobileDigits = 11;
// Room for "0086" and eleven digits; anything longer is refused anyway.
constexpr std::size_t kMaxDigits = 15;

enum class Kind { kDigit, kNoise, kPlus, kOther };

Kind classify(std::uint32_t& cp) {
  if (cp >= '0' && cp <= '9') return Kind::kDigit;
  if (cp >= 0xFF10 && cp <= 0xFF19) {  // full-width digits
    cp = '0' + (cp - 0xFF10);
    return Kind::kDigit;
  }
  switch (cp) {
    case ' ': case '\t': case 0x00A0: case 0x3000:           // spaces
    case '-': case 0x2010: case 0x2011: case 0x2012:         // dashes
    case 0x2013: case 0x2014: case 0x2015: case 0x2212: case 0xFF0D:
    case '.': case 0xFF0E: case 0x3002:                      // dots
    case '(': case ')': case 0xFF08: case 0xFF09:            // parentheses
      return Kind::kNoise;
    case '+': case 0xFF0B:
      return Kind::kPlus;
    default:
      return Kind::kOther;
  }
}

bool is_dot(std::uint32_t cp) { return cp == '.' || cp == 0xFF0E || cp == 0x3002; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

NormalizedNumber refused(Refusal why) {
  NormalizedNumber n;
  n.refusal = why;
  return n;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Step 1: ="13800138000" and '13800138000 are the digits inside.
std::string_view unwrapped_text_form(std::string_view text) {
  const std::string_view t = trimmed(text);
  if (t.size() >= 3 && t.starts_with("=\"") && t.ends_with('"')) return t.substr(2, t.size() - 3);
  if (t.starts_with('\'')) return t.substr(1);
  return text;
}

// Step 2: digits [. digits] (E|e) [+|-] digits, ASCII as spreadsheets write
// it. Returns false when the text has another shape; else `whole` and
// `fraction` are the mantissa's digits and `exponent` its power of ten.
bool scientific_form(std::string_view text, std::string_view& whole, std::string_view& fraction, int& exponent) {
  const std::string_view t = trimmed(text);
  std::size_t i = 0;
  while (i < t.size() && is_ascii_digit(t[i])) ++i;
  whole = t.substr(0, i);
  if (whole.empty()) return false;
  fraction = {};
  if (i < t.size() && t[i] == '.') {
    const std::size_t start = ++i;
    while (i < t.size() && is_ascii_digit(t[i])) ++i;
    fraction = t.substr(start, i - start);
  }
  if (i == t.size() || (t[i] != 'E' && t[i] != 'e')) return false;
  ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const std::size_t digits_start = i;
  int value = 0;
  for (; i < t.size() && is_ascii_digit(t[i]); ++i) {
    if (value < 1000) value = value * 10 + (t[i] - '0');
  }
  if (i == digits_start || i != t.size()) return false;
  exponent = negative ? -value : value;
  return true;
}

// Step 3: digits (ASCII or full-width) with exactly one dot among them and
// nothing else. Returns false for another shape; else `whole` is the text
// before the dot and `zero_fraction` whether only zeros follow it.
bool decimal_form(std::string_view text, std::string_view& whole, bool& zero_fraction) {
  const std::string_view t = trimmed(text);
  std::size_t dot = std::string_view::npos;
  zero_fraction = true;
  for (std::size_t i = 0; i < t.size();) {
    const Utf8Char c = decode_utf8_char(t, i);
    if (c.length == 0) return false;
    std::uint32_t cp = c.code_point;
    if (is_dot(cp)) {
      if (dot != std::string_view::npos) return false;  // two dots group digits
      dot = i;
    } else if (classify(cp) != Kind::kDigit) {
      return false;
    } else if (dot != std::string_view::npos && cp != '0') {
      zero_fraction = false;
    }
    i += c.length;
  }
  if (dot == std::string_view::npos || dot == 0) return false;
  whole = t.substr(0, dot);
  return true;
}

// Step 4: the digits of a number as people write it, then the country code
// dropped and the length checked.
NormalizedNumber reduce_to_mobile_digits(std::string_view utf8) {
  char digits[kMaxDigits];
  std::size_t count = 0;
  bool too_many = false;
  bool plus = false;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char c = decode_utf8_char(utf8, i);
    if (c.length == 0) return refused(Refusal::kBadCharacter);
    i += c.length;
    std::uint32_t cp = c.code_point;
    switch (classify(cp)) {
      case Kind::kDigit:
        if (count < kMaxDigits) {
          digits[count++] = static_cast<char>(cp);
        } else {
          too_many = true;
        }
        break;
      case Kind::kNoise:
        break;
      case Kind::kPlus:
        if (plus || count > 0) return refused(Refusal::kMisplacedPlus);
        plus = true;
        break;
      case Kind::kOther:
        return refused(Refusal::kBadCharacter);
    }
  }
  if (count == 0) return refused(Refusal::kNoDigits);
  if (too_many) return refused(Refusal::kWrongLength);

  std::string_view all(digits, count);
  if (plus) {
    if (!all.starts_with("86")) return refused(Refusal::kForeignCountryCode);
    all.remove_prefix(2);
  } else if (all.size() == kMobileDigits + 4 && all.starts_with("0086")) {
    all.remove_prefix(4);
  } else if (all.size() == kMobileDigits + 2 && all.starts_with("86")) {
    all.remove_prefix(2);
  }
  if (all.size() != kMobileDigits) return refused(Refusal::kWrongLength);
  if (all.front() != '1') return refused(Refusal::kNotMobile);

  NormalizedNumber n;
  n.ok = true;
  all.copy(n.buffer.data(), kMobileDigits);
  return n;
}

}  // namespace

std::string_view refusal_text(Refusal refusal) noexcept {
  switch (refusal) {
    case Refusal::kNone: return {};
    case Refusal::kNoDigits: return "not a mobile number: no digits";
    case Refusal::kBadCharacter:
      return "not a mobile number: holds a character other than digits, spaces, dashes, dots and parentheses";
    case Refusal::kMisplacedPlus: return "not a mobile number: '+' stands only before the country code";
    case Refusal::kForeignCountryCode: return "not a mobile number: country code other than +86";
    case Refusal::kWrongLength: return "not a mobile number: not eleven digits once +86, 0086 or 86 is dropped";
    case Refusal::kNotMobile: return "not a mobile number: eleven digits that do not start with 1";
    case Refusal::kDecimalFraction:
      return "not a mobile number: a decimal number with a fraction (a float is never read as digits)";
    case Refusal::kDecimalWrongLength:
      return "not a mobile number: a decimal number whose whole part is not eleven digits";
    case Refusal::kDigitsDropped:
      return "not a mobile number: a spreadsheet wrote it in scientific form and dropped digits; format the "
             "column as text and export it again";
  }
  return {};
}

NormalizedNumber normalize_written_number(std::string_view utf8) noexcept {
  const std::string_view text = unwrapped_text_form(utf8);

  std::string_view whole, fraction;
  int exponent = 0;
  if (scientific_form(text, whole, fraction, exponent)) {
    if (exponent < 0 || fraction.size() > static_cast<std::size_t>(exponent)) return refused(Refusal::kDecimalFraction);
    if (fraction.size() < static_cast<std::size_t>(exponent)) return refused(Refusal::kDigitsDropped);
    // Every digit is written: the mantissa's digits are the number's.
    if (whole.size() + fraction.size() > kMaxDigits) return refused(Refusal::kWrongLength);
    char digits[kMaxDigits];
    whole.copy(digits, whole.size());
    fraction.copy(digits + whole.size(), fraction.size());
    return reduce_to_mobile_digits({digits, whole.size() + fraction.size()});
  }

  bool zero_fraction = false;
  if (decimal_form(text, whole, zero_fraction)) {
    if (!zero_fraction) return refused(Refusal::kDecimalFraction);
    const NormalizedNumber n = reduce_to_mobile_digits(whole);
    return n.ok || n.refusal != Refusal::kWrongLength ? n : refused(Refusal::kDecimalWrongLength);
  }
  return reduce_to_mobile_digits(text);
}

}  // namespace pevro
