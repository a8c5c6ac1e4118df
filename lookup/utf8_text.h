// UTF-8, the text of everything the programs show or print and of the
// tables people hand them: checking it, decoding it a character at a time,
// and making any bytes into it. The data file's own encoding is GBK
// (gbk_text.h); other programs' GB18030 is gb18030_text.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pevro {

// U+FFFD, which stands for bytes that do not decode.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The code point of the well-formed sequence at `s[at]` and its length, or
// a length of 0 when there is none there. Well-formed: no overlong forms,
// surrogates or code points past U+10FFFF, and not cut short.
struct Utf8Char {
  char32_t code_point = 0;
  std::size_t length = 0;
};
Utf8Char decode_utf8_char(std::string_view s, std::size_t at);

// Appends the UTF-8 of one code point (at most U+10FFFF).
void append_utf8_char(std::string& out, char32_t code_point);

// Offset of the first byte that does not start a well-formed sequence, or
// npos. Runs of ASCII are passed a word at a time: most text is.
std::size_t first_invalid_utf8(std::string_view bytes);

inline bool is_valid_utf8(std::string_view bytes) { return first_invalid_utf8(bytes) == std::string_view::npos; }

// Makes any bytes valid UTF-8: each byte that does not start a well-formed
// sequence becomes U+FFFD.
std::string sanitize_utf8(std::string_view bytes);

// How many characters the bytes hold, a byte that does not decode counting
// as one: the column a message gives for a place in a line.
std::size_t utf8_length(std::string_view bytes);

// "U+20AC": how messages name a character, so that an invisible one (a BOM,
// a control character) is seen.
std::string code_point_name(char32_t code_point);

}  // namespace pevro
