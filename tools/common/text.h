// Small text helpers the toolkit's folders share: the tests a field passes
// and the form in which a message shows text it quotes.
#pragma once

#include <string>
#include <string_view>

namespace pevro::tools {

std::string_view trim(std::string_view s);
bool all_digits(std::string_view s);

// A field of a well-formed line: valid UTF-8, not empty, no byte up to 0x20
// and no DEL, so it neither splits nor hides a control character.
bool is_plain_field(std::string_view utf8);

// Non-ASCII bytes that are valid UTF-8: a data file's region text saved in
// the wrong encoding, since GBK text of any length is rarely valid UTF-8.
bool reads_as_utf8(std::string_view bytes);

// Text as a message may show it: control bytes as 0x1A, invisible or
// format characters (a BOM, a zero-width space, C1 controls) as U+FEFF, and
// bytes that are not UTF-8 as 0xFF; everything else as it is.
std::string visible_text(std::string_view bytes);

}  // namespace pevro::tools
