#include "import/input_text.h"

#include <algorithm>
#include <cstdio>

#include "gb18030_text.h"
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
bool read_gb18030(std::string_view bytes, InputText& text) {
  text.utf8.clear();
  std::size_t at = 0;
  bool cut_short = false;
  if (gb18030_to_utf8(bytes, text.utf8, at, cut_short)) return true;
  char buf[64];
  std::snprintf(buf, sizeof buf, "byte 0x%02X", static_cast<unsigned char>(bytes[at]));
  text.error_line = line_at(bytes, at);
  text.error = std::string(cut_short ? "the text ends inside a character at " : "") + buf +
               " is neither UTF-8 nor GB18030";
  return false;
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
  read_gb18030(bytes, text);
  return text;
}

}  // namespace pevro::tools
