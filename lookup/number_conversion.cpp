#include "number_conversion.h"

namespace pevro {
namespace {

constexpr std::uint32_t kDecimalCutoff = 214'748'364;  // above this, *10 may not fit
constexpr std::uint32_t kHexCutoff = 0x0FFF'FFFF;      // above this, *16 does not fit
constexpr std::uint32_t kInt32Max = 2'147'483'647;

int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A stop before the end keeps the magnitude as it stands, sign not applied.
Conversion stopped(std::uint32_t magnitude, ConversionStop why) {
  return {static_cast<std::int32_t>(magnitude), false, why};
}

}  // namespace

Conversion convert_number(std::string_view text) noexcept {
  if (text.empty()) return {0, false, ConversionStop::kEmpty};

  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;

  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == n) return {0, false, ConversionStop::kNoDigits};

  const char first = text[i];
  const bool hex = first == '$' || first == 'x' || first == 'X' ||
                   (first == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X'));
  std::uint32_t magnitude = 0;

  if (hex) {
    i += first == '0' ? 2 : 1;
    if (i == n) return stopped(0, ConversionStop::kNoHexDigits);
    for (; i < n; ++i) {
      const int d = hex_digit(static_cast<unsigned char>(text[i]));
      if (d < 0) return stopped(magnitude, ConversionStop::kBadCharacter);
      if (magnitude > kHexCutoff) return stopped(magnitude, ConversionStop::kTooLarge);
      magnitude = magnitude * 16 + static_cast<std::uint32_t>(d);
    }
    const std::uint32_t bits = negative ? 0u - magnitude : magnitude;
    return {static_cast<std::int32_t>(bits), true, ConversionStop::kEnd};
  }

  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < '0' || c > '9') return stopped(magnitude, ConversionStop::kBadCharacter);
    if (magnitude > kDecimalCutoff) return stopped(magnitude, ConversionStop::kTooLarge);
    magnitude = magnitude * 10 + (c - '0');
  }
  if (negative) {
    const bool clean = magnitude <= kInt32Max + 1u;
    return {static_cast<std::int32_t>(0u - magnitude), clean, ConversionStop::kEnd};
  }
  return {static_cast<std::int32_t>(magnitude), magnitude <= kInt32Max, ConversionStop::kEnd};
}

}  // namespace pevro
