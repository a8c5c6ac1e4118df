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

// Bytes that read as Chinese text saved as UTF-8 where GBK belongs: valid
// UTF-8 with a character of three bytes or more, as every Chinese character
// is in UTF-8. GBK text is valid UTF-8 now and then, but as two-byte
// characters (未知's CE B4 D6 AA reads "δ֪"), never as Chinese.
bool reads_as_utf8(std::string_view bytes);

// Text as a message may show it: control bytes as 0x1A, invisible or
// format characters (a BOM, a zero-width space, C1 controls) as U+FEFF, and
// bytes that are not UTF-8 as 0xFF; everything else as it is.
std::string visible_text(std::string_view bytes);

// What a message quotes of a text: in double quotes, as visible_text shows
// it, and for a text longer than a message should hold, its first 60
// characters and its length ("\"1111...\" (2000000 bytes)"). Messages are
// kept by the thousand; an input's megabyte-long field must not be copied
// into each.
std::string quoted_excerpt(std::string_view bytes);

}  // namespace pevro::tools
