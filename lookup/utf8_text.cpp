#include "utf8_text.h"

#include <cstdint>
#include <cstdio>

#include "byte_words.h"

namespace pevro {

Utf8Char decode_utf8_char(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(at);
  if (c < 0x80) return {c, 1};
  std::size_t length;
  std::uint32_t smallest;
  std::uint32_t code_point;
  if ((c & 0xE0) == 0xC0) {
    length = 2;
    smallest = 0x80;
    code_point = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    length = 3;
    smallest = 0x800;
    code_point = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    length = 4;
    smallest = 0x10000;
    code_point = c & 0x07;
  } else {
    return {};
  }
  if (at + length > s.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return {};
    code_point = (code_point << 6) | (byte(at + k) & 0x3F);
  }
  if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return {};
  return {code_point, length};
}

void append_utf8_char(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t first_invalid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes.size() - i >= 8 && !(byte_words::load(bytes.data() + i) & byte_words::kHighBits)) {
      i += 8;
      continue;
    }
    const std::size_t length = decode_utf8_char(bytes, i).length;
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

std::string sanitize_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = decode_utf8_char(bytes, i).length;
    if (length == 0) {
      out += kReplacementCharacter;
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::size_t utf8_length(std::string_view bytes) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < bytes.size(); ++characters) {
    const std::size_t length = decode_utf8_char(bytes, i).length;
    i += length == 0 ? 1 : length;
  }
  return characters;
}

std::string code_point_name(char32_t code_point) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(code_point));
  return buf;
}

}  // namespace pevro
