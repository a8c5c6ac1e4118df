// The data file's text encoding, to and from the UTF-8 that everything we
// show or print uses.
//
// Region texts are GBK as Windows code page 936 maps it (glibc's "CP936"
// table). What that code page holds, for this program, is exactly:
//   - the single bytes 0x00-0x7F, as ASCII;
//   - the 21,791 two-byte characters CP936 maps: lead byte 0x81-0xFE, trail
//     byte 0x40-0x7E or 0x80-0xFE.
// Not held, so never written and never decoded as text:
//   - the single byte 0x80, which only code page 936 reads as the euro sign
//     (GBK proper and GB18030 have no such byte); a file carrying it would
//     read differently in every other GB reader, so "€" is refused instead;
//   - the user-defined areas (0xAAA1-0xAFFE, 0xF8A1-0xFEFE, 0xA140-0xA7A0)
//     and any other pair CP936 leaves unmapped;
//   - GB18030's four-byte sequences.
// One encoder, decoder and validator serve the window, pevro-lookup and
// every pevro-data subcommand, so whatever is written decodes back to the
// same text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pevro {

// Decodes region text to UTF-8. A byte sequence that does not decode
// becomes U+FFFD and decoding goes on after it.
std::string gbk_to_utf8(std::string_view gbk);

// Encodes UTF-8 as the data file's GBK. Returns false (and leaves `out`
// unspecified) when the text is not valid UTF-8 or holds a character the
// code page does not hold (see first_unencodable for which).
bool utf8_to_gbk(std::string_view utf8, std::string& out);

// Length (1 or 2) of the held character at `bytes[at]`, or 0 when the bytes
// there do not decode.
std::size_t gbk_char_length(std::string_view bytes, std::size_t at);

// Offset of the first byte that does not decode, or npos.
std::size_t first_invalid_gbk(std::string_view bytes);

// The first character of UTF-8 text that cannot be written in GBK.
struct Unencodable {
  std::size_t offset = 0;     // byte offset in the UTF-8 text
  std::size_t character = 0;  // 0-based character index (invalid bytes count one each)
  char32_t code_point = 0;    // 0 when the bytes there are not valid UTF-8
  bool invalid_utf8 = false;
};
std::optional<Unencodable> first_unencodable(std::string_view utf8);

}  // namespace pevro
