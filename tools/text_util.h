// Small text helpers shared by the data-file commands.
#pragma once

#include <string>
#include <string_view>

namespace pevro::tools {

std::string_view trim(std::string_view s);
bool all_digits(std::string_view s);

// A field of a well-formed line: valid UTF-8, not empty, no byte up to 0x20
// and no DEL, so it neither splits nor hides a control character.
bool is_plain_field(std::string_view utf8);

// Offset of the first byte that does not start a well-formed GBK (code page
// 936) character, or npos. Single bytes 0x00-0x7F and 0x80 (the euro sign in
// 936); pairs lead 0x81-0xFE, trail 0x40-0x7E or 0x80-0xFE.
std::size_t first_invalid_gbk(std::string_view bytes);

}  // namespace pevro::tools
