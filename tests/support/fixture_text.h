// Fixture texts are written in UTF-8 source; data files hold GBK.
#pragma once

#include <string>
#include <string_view>

namespace pevro::testing {

// GBK bytes for a UTF-8 literal; throws when the text has no GBK form.
std::string gbk(std::string_view utf8);

// UTF-16 code units as bytes, little-endian unless `big_endian`, after a
// byte order mark when `bom`: what Excel's "Unicode text" and pandas'
// to_csv(encoding='utf-16') save. Lone halves of pairs pass as they are.
std::string utf16(std::u16string_view text, bool big_endian = false, bool bom = true);

}  // namespace pevro::testing
