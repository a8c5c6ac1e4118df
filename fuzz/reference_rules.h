// Slow, obviously-correct versions of the number conversion, the record
// reader and the field split, written from the rules and not from the
// production code, so that a fuzz target can hold the fast versions to them.
// Everything works on whole byte strings with 64-bit arithmetic; nothing is
// buffered, cached or clever.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pevro::reference {

enum class Stop { kEnd, kEmpty, kNoDigits, kBadCharacter, kTooLarge, kNoHexDigits };

struct Number {
  std::int32_t value = 0;
  bool clean = false;
  Stop stop = Stop::kEmpty;
};

// The low 32 bits of `x`, read as a two's-complement number.
inline std::int32_t wrap32(std::int64_t x) {
  const std::uint64_t low = static_cast<std::uint64_t>(x) & 0xFFFF'FFFFull;
  return static_cast<std::int32_t>(low >= 0x8000'0000ull ? static_cast<std::int64_t>(low) - 0x1'0000'0000ll
                                                         : static_cast<std::int64_t>(low));
}

inline int digit_value(unsigned char c, int base) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  unsigned char lower = c;
  if (c >= 'A' && c <= 'Z') lower = static_cast<unsigned char>(c - 'A' + 'a');
  const std::size_t at = kDigits.find(static_cast<char>(lower));
  if (at == std::string_view::npos || static_cast<int>(at) >= base) return -1;
  return static_cast<int>(at);
}

inline Number convert(std::string_view text) {
  if (text.empty()) return {0, false, Stop::kEmpty};
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return {0, false, Stop::kNoDigits};

  std::string_view digits = text.substr(i);
  int base = 10;
  if (digits[0] == '$' || digits[0] == 'x' || digits[0] == 'X') {
    base = 16;
    digits.remove_prefix(1);
  } else if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (base == 16 && digits.empty()) return {0, false, Stop::kNoHexDigits};

  const std::int64_t limit = base == 16 ? 0x0FFF'FFFF : 214'748'364;
  std::int64_t magnitude = 0;
  for (const char ch : digits) {
    const int d = digit_value(static_cast<unsigned char>(ch), base);
    // A stop keeps the magnitude built so far, with no sign applied.
    if (d < 0) return {wrap32(magnitude), false, Stop::kBadCharacter};
    if (magnitude > limit) return {wrap32(magnitude), false, Stop::kTooLarge};
    magnitude = magnitude * base + d;
  }
  if (base == 16) return {wrap32(negative ? -magnitude : magnitude), true, Stop::kEnd};
  if (negative) return {wrap32(-magnitude), magnitude <= 2'147'483'648ll, Stop::kEnd};
  return {wrap32(magnitude), magnitude <= 2'147'483'647ll, Stop::kEnd};
}

// The four result fields: each of the first four spaces opens the next one,
// bytes before the first space are dropped.
inline std::vector<std::string> split(std::string_view region) {
  std::vector<std::string> fields(5);  // [0] collects what is dropped
  std::size_t counter = 0;
  for (const char ch : region) {
    if (ch == ' ' && counter < 4) {
      ++counter;
    } else {
      fields[counter] += ch;
    }
  }
  return {fields[1], fields[2], fields[3], fields[4]};
}

struct ScanResult {
  bool found = false;
  std::string region;
  int failure = 0;  // 106 when a malformed record came before any match
};

// Reads records front to back the way the rules describe, one byte index at
// a time, and stops at the first record that covers `key`. Whitespace left
// before the end (or before 0x1A) is not a record.
inline ScanResult scan(std::string_view file, std::int32_t key) {
  std::size_t pos = 0;
  const auto at_end = [&] { return pos >= file.size() || static_cast<unsigned char>(file[pos]) == 0x1A; };
  const auto skip_blanks = [&] {
    while (!at_end() && static_cast<unsigned char>(file[pos]) <= 0x20) ++pos;
  };
  const auto read_number = [&]() -> Number {
    skip_blanks();
    if (at_end()) return {0, true, Stop::kEnd};
    std::string token;
    while (pos < file.size() && static_cast<unsigned char>(file[pos]) > 0x20 && token.size() < 32) {
      token += file[pos++];
    }
    return convert(token);
  };
  ScanResult result;
  for (;;) {
    skip_blanks();
    if (at_end()) return result;
    const Number low = read_number();
    const Number high = read_number();
    std::string region;
    while (pos < file.size()) {
      const char c = file[pos];
      if (c == '\n' || c == '\x1A') break;
      if (c == '\r') {
        if (pos + 1 < file.size() && file[pos + 1] == '\n') break;
        ++pos;  // a CR on its own is dropped
        continue;
      }
      region += c;
      ++pos;
    }
    if (!low.clean || !high.clean) {
      result.failure = 106;
      return result;
    }
    if (low.value <= key && key <= high.value) {
      result.found = true;
      result.region = std::move(region);
      return result;
    }
  }
}

}  // namespace pevro::reference
