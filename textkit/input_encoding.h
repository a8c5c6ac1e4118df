// The encoding of text that people hand the programs: batches, tables,
// spreadsheets' CSV. Spreadsheets on Chinese systems write GBK, most other
// tools UTF-8; both front ends read either and name them the same way.
#pragma once

#include <optional>
#include <string_view>

namespace pevro {

enum class InputEncoding {
  kAuto,  // UTF-8 while the text is UTF-8, else GB18030
  kUtf8,
  kGbk,   // read as GB18030, which holds GBK, code page 936 and ASCII
};

// The encoding a command line names: auto; utf-8, utf8 or UTF-8; gbk, GBK,
// gb18030 or GB18030. Nothing for any other name.
std::optional<InputEncoding> parse_input_encoding(std::string_view name);

}  // namespace pevro
