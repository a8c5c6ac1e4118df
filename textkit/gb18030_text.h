// Text that other programs wrote in GB18030, the superset of GBK and code
// page 936 that spreadsheets on Chinese systems save in. Input tables and
// batch files come this way; the data file itself has its own, narrower
// codec in gbk_text.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pevro {

// Appends the UTF-8 of `bytes` to `out`. Strict: returns false at the first
// byte sequence that does not decode, with `bad_offset` set to it and
// `cut_short` telling whether the bytes end inside a character there; `out`
// then holds what decoded before it.
bool gb18030_to_utf8(std::string_view bytes, std::string& out, std::size_t& bad_offset, bool& cut_short);

}  // namespace pevro
