#include "input_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "gbk_text.h"

namespace pevro::tools {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::uint64_t line_at(std::string_view bytes, std::size_t offset) {
  return 1 + static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

std::size_t first_invalid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = decode_utf8_char(bytes, i).length;
    if (len == 0) return i;
    i += len;
  }
  return std::string_view::npos;
}

// Whole text at once; on a byte it cannot read, says where.
bool gb18030_to_utf8(std::string_view bytes, InputText& text) {
  iconv_t cd = ::iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    text.error = "this system's iconv cannot read GB18030";
    return false;
  }
  text.utf8.clear();
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char chunk[4096];
  bool ok = true;
  while (in_left > 0) {
    char* out = chunk;
    std::size_t room = sizeof chunk;
    const std::size_t rc = ::iconv(cd, &in, &in_left, &out, &room);
    text.utf8.append(chunk, static_cast<std::size_t>(out - chunk));
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      const std::size_t at = static_cast<std::size_t>(in - bytes.data());
      char buf[64];
      std::snprintf(buf, sizeof buf, "byte 0x%02X", static_cast<unsigned char>(bytes[at]));
      text.error_line = line_at(bytes, at);
      text.error = std::string(errno == EINVAL ? "the text ends inside a character at " : "") + buf +
                   " is neither UTF-8 nor GB18030";
      ok = false;
      break;
    }
  }
  ::iconv_close(cd);
  return ok;
}

}  // namespace

InputText decode_input(std::string_view bytes, InputEncoding encoding) {
  InputText text;
  if (encoding != InputEncoding::kGbk && bytes.substr(0, kBom.size()) == kBom) {
    bytes.remove_prefix(kBom.size());
    text.bom = true;
  }
  if (encoding == InputEncoding::kUtf8) {
    text.utf8.assign(bytes);
    return text;
  }
  if (encoding == InputEncoding::kDetect) {
    const std::size_t bad = first_invalid_utf8(bytes);
    if (bad == std::string_view::npos) {
      text.utf8.assign(bytes);
      return text;
    }
    text.first_non_utf8_line = line_at(bytes, bad);
  }
  text.read_as_gb18030 = true;
  gb18030_to_utf8(bytes, text);
  return text;
}

}  // namespace pevro::tools
