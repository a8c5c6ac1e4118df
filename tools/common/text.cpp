/*
 * Tests single fields and makes quoted bytes fit to print. The tests scan bytes and lean on the
 * UTF-8 validator where encoding matters. The excerpt measures whole characters first and then
 * escapes the part it keeps, so the cut does not split a character or an escape.
 */
#include "common/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "utf8_text.h"

namespace pevro::tools {

std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Empty text is refused, but length is not limited, so a caller that converts the digits still has
// to mind overflow.
bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

bool is_plain_field(std::string_view utf8) {
  if (utf8.empty() || !pevro::is_valid_utf8(utf8)) return false;
  for (unsigned char c : utf8)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

bool reads_as_utf8(std::string_view bytes) {
  // A lead byte of three or more: 0xE0 and above.
  const bool long_character =
      std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
  return long_character && pevro::is_valid_utf8(bytes);
}

std::string visible_text(std::string_view bytes) {
  auto invisible = [](char32_t c) {
    return (c >= 0x80 && c <= 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
  };
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const pevro::Utf8Char u = pevro::decode_utf8_char(bytes, i);
    char buf[16];
    if (u.length == 0 || u.code_point < 0x20 || u.code_point == 0x7F) {
      std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned char>(bytes[i]));
      out += buf;
      // One byte only, so decoding tries again at the next: E4 B8 41 gives 0xE40xB8A.
      ++i;
      continue;
    }
    if (invisible(u.code_point)) {
      out += pevro::code_point_name(u.code_point);
    } else {
      out.append(bytes.substr(i, u.length));
    }
    i += u.length;
  }
  return out;
}

std::string quoted_excerpt(std::string_view bytes) {
  constexpr std::size_t kShownCharacters = 60;
  std::size_t end = 0;
  for (std::size_t shown = 0; end < bytes.size() && shown < kShownCharacters; ++shown) {
    // A malformed byte has length 0 and counts as one character; without the minimum of 1 the end
    // would stop moving.
    end += std::max<std::size_t>(pevro::decode_utf8_char(bytes, end).length, 1);
  }
  // Exactly 60 characters are shown whole; 61 ASCII letters give the first 60, the dots and "(61
  // bytes)".
  if (end >= bytes.size()) return "\"" + visible_text(bytes) + "\"";
  return "\"" + visible_text(bytes.substr(0, end)) + "...\" (" + std::to_string(bytes.size()) + " bytes)";
}

}  // namespace pevro::tools
