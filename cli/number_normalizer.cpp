#include "number_normalizer.h"

#include <cstdint>

#include "utf8_text.h"

namespace pevro::cli {
namespace {

constexpr std::size_t kMobileDigits = 11;
// Room for "0086" and eleven digits; anything longer is refused anyway.
constexpr std::size_t kMaxDigits = 15;

namespace refusal {
constexpr std::string_view kNoDigits = "not a mobile number: no digits";
constexpr std::string_view kBadCharacter =
    "not a mobile number: holds a character other than digits, spaces, dashes, dots and parentheses";
constexpr std::string_view kMisplacedPlus = "not a mobile number: '+' stands only before the country code";
constexpr std::string_view kForeign = "not a mobile number: country code other than +86";
constexpr std::string_view kWrongLength = "not a mobile number: not eleven digits once +86, 0086 or 86 is dropped";
constexpr std::string_view kNotMobile = "not a mobile number: eleven digits that do not start with 1";
}  // namespace refusal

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

NormalizedNumber refused(std::string_view why) {
  NormalizedNumber n;
  n.refusal = why;
  return n;
}

}  // namespace

NormalizedNumber normalize_written_number(std::string_view utf8) {
  char digits[kMaxDigits];
  std::size_t count = 0;
  bool too_many = false;
  bool plus = false;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char c = decode_utf8_char(utf8, i);
    if (c.length == 0) return refused(refusal::kBadCharacter);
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
        if (plus || count > 0) return refused(refusal::kMisplacedPlus);
        plus = true;
        break;
      case Kind::kOther:
        return refused(refusal::kBadCharacter);
    }
  }
  if (count == 0) return refused(refusal::kNoDigits);
  if (too_many) return refused(refusal::kWrongLength);

  std::string_view all(digits, count);
  if (plus) {
    if (!all.starts_with("86")) return refused(refusal::kForeign);
    all.remove_prefix(2);
  } else if (all.size() == kMobileDigits + 4 && all.starts_with("0086")) {
    all.remove_prefix(4);
  } else if (all.size() == kMobileDigits + 2 && all.starts_with("86")) {
    all.remove_prefix(2);
  }
  if (all.size() != kMobileDigits) return refused(refusal::kWrongLength);
  if (all.front() != '1') return refused(refusal::kNotMobile);

  NormalizedNumber n;
  n.ok = true;
  all.copy(n.buffer.data(), kMobileDigits);
  return n;
}

}  // namespace pevro::cli
