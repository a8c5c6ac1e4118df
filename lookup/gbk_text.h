// Region texts are GBK bytes; everything we show or print is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace pevro {

// Decodes GB18030 (a superset of GBK) to UTF-8. A byte sequence that does not
// decode becomes U+FFFD and decoding goes on with the next byte.
std::string gbk_to_utf8(std::string_view gbk);

// Encodes UTF-8 as GBK, the data file's encoding. Returns false (and leaves
// `out` unspecified) when the text is not valid UTF-8 or holds a character
// that GBK cannot encode.
bool utf8_to_gbk(std::string_view utf8, std::string& out);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Makes any bytes valid UTF-8: invalid sequences become U+FFFD.
std::string sanitize_utf8(std::string_view bytes);

}  // namespace pevro
