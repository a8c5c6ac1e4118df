// What a data file that opens but answers wrongly most likely is, and how
// to set it right, in the words both the library (pevro::Info) and
// pevro-lookup say it: a phone.dat file, which fails at its first record,
// and place names saved as UTF-8, which decode as GBK to other characters.
#pragma once

#include <string>
#include <string_view>

#include "first_match_index.h"

namespace pevro {

// A phone.dat file fails at its first record: a four-digit version, then
// the binary offset of its index. Its name, or those opening bytes, tell it.
bool looks_like_phone_dat(const std::string& path);
// The same for a file whose opening bytes are already read.
bool looks_like_phone_dat(const std::string& path, std::string_view head);

// Region texts saved as UTF-8: some are not ASCII, and every one that is not
// is valid UTF-8, which GBK text almost never is.
bool region_texts_are_utf8(const FirstMatchIndex& index);

// "PATH looks like a phone.dat file; ... converts it"
std::string phone_dat_hint(const std::string& path);

// "the data file PATH holds its place names in UTF-8, ...; convert it with ..."
std::string utf8_places_hint(const std::string& path);

}  // namespace pevro
