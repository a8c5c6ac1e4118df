#include "fixture_text.h"

#include <stdexcept>

#include "gbk_text.h"

namespace pevro::testing {

std::string gbk(std::string_view utf8) {
  std::string out;
  if (!utf8_to_gbk(utf8, out)) throw std::runtime_error("fixture text not encodable in GBK");
  return out;
}

std::string utf16(std::u16string_view text, bool big_endian, bool bom) {
  std::string out;
  const auto put = [&](char16_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  if (bom) put(u'\uFEFF');
  for (const char16_t unit : text) put(unit);
  return out;
}

}  // namespace pevro::testing
