// A table's bytes as UTF-8 text: a UTF-8 BOM dropped, and input that is not
// UTF-8 read as GB18030 (which holds GBK and code page 936's pairs), the
// form spreadsheets on Chinese Windows save in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pevro::tools {

enum class InputEncoding { kDetect, kUtf8, kGbk };

struct InputText {
  std::string utf8;          // with --encoding utf-8, the bytes as they are
  bool bom = false;          // a UTF-8 BOM was dropped
  bool read_as_gb18030 = false;
  std::uint64_t first_non_utf8_line = 0;  // why it was read as GB18030 (detected only)
  std::uint64_t error_line = 0;           // a byte GB18030 cannot read, or 0
  std::string error;
};

InputText decode_input(std::string_view bytes, InputEncoding encoding);

}  // namespace pevro::tools
