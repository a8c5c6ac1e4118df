#include "text_util.h"

#include "gbk_text.h"

#include <cstdint>
#include <cstdio>

namespace pevro::tools {

std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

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

std::size_t first_invalid_gbk(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c <= 0x80) { ++i; continue; }
    if (c == 0xFF || i + 1 >= bytes.size()) return i;
    unsigned char t = static_cast<unsigned char>(bytes[i + 1]);
    if (t < 0x40 || t == 0x7F || t == 0xFF) return i;
    i += 2;
  }
  return std::string_view::npos;
}

}  // namespace pevro::tools
