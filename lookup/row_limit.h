// The longest row either program takes from a table or a batch: a line of
// pevro-lookup's input, a CSV record, a row pevro-data import reads. A real
// row is a phone number and a few place names, well under a kilobyte; a
// megabyte leaves room for spreadsheets with long notes beside the number,
// and holding a row whole never costs more than this. Without a limit, one
// file without line ends (or /dev/zero, or a broken pipe's producer) would
// take the machine's memory. A longer row is refused with its line and this
// limit, and reading goes on after its line end.
#pragma once

#include <cstddef>
#include <string_view>

namespace pevro {

inline constexpr std::size_t kMaxRowBytes = std::size_t{1} << 20;
// How --help, the README and messages name it.
inline constexpr std::string_view kMaxRowBytesText = "1 MiB";

}  // namespace pevro
