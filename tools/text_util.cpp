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

}  // namespace pevro::tools
