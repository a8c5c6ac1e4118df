#include "gbk_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace pevro {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// iconv_open is costly and a descriptor is not thread-safe: keep one per
// thread and direction.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { ::iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as it can; returns false at the first byte it cannot,
  // with `in` pointing at that byte.
  bool convert(const char*& in, std::size_t& in_left, std::string& out) {
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char chunk[256];
    while (in_left > 0) {
      char* dst = chunk;
      std::size_t room = sizeof chunk;
      char* src = const_cast<char*>(in);
      const std::size_t rc = ::iconv(cd_, &src, &in_left, &dst, &room);
      in = src;
      out.append(chunk, static_cast<std::size_t>(dst - chunk));
      if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& gbk_decoder() {
  thread_local Converter decoder("UTF-8", "GB18030");
  return decoder;
}

Converter& gbk_encoder() {
  thread_local Converter encoder("GBK", "UTF-8");
  return encoder;
}

bool all_ascii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Length of the valid UTF-8 sequence at s[i], or 0 if there is none.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t len;
  std::uint32_t min;
  std::uint32_t cp;
  if ((c & 0xE0) == 0xC0) { len = 2; min = 0x80; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { len = 3; min = 0x800; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { len = 4; min = 0x10000; cp = c & 0x07; }
  else return 0;
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string gbk_to_utf8(std::string_view gbk) {
  if (all_ascii(gbk)) return std::string(gbk);
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  const char* in = gbk.data();
  std::size_t left = gbk.size();
  while (!gbk_decoder().convert(in, left, out)) {
    out += kReplacement;
    ++in;
    --left;
  }
  return out;
}

bool utf8_to_gbk(std::string_view utf8, std::string& out) {
  out.clear();
  if (all_ascii(utf8)) {
    out.assign(utf8);
    return true;
  }
  const char* in = utf8.data();
  std::size_t left = utf8.size();
  return gbk_encoder().convert(in, left, out);
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = utf8_sequence_length(bytes, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string sanitize_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t len = utf8_sequence_length(bytes, i);
    if (len == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace pevro
