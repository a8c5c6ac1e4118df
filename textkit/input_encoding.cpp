/*
 * Matches the name against a fixed table, byte for byte, so Utf-8 or an empty name gives nothing;
 * a new spelling needs only a row of its own in kNames.
 */
#include "input_encoding.h"

namespace pevro {

std::optional<InputEncoding> parse_input_encoding(std::string_view name) {
  struct Name {
    std::string_view text;
    InputEncoding encoding;
  };
  static constexpr Name kNames[] = {
      {"auto", InputEncoding::kAuto}, {"utf-8", InputEncoding::kUtf8},   {"utf8", InputEncoding::kUtf8},
      {"UTF-8", InputEncoding::kUtf8}, {"gbk", InputEncoding::kGbk},      {"GBK", InputEncoding::kGbk},
      {"gb18030", InputEncoding::kGbk}, {"GB18030", InputEncoding::kGbk},
  };
  for (const Name& n : kNames) {
    if (n.text == name) return n.encoding;
  }
  return std::nullopt;
}

}  // namespace pevro
