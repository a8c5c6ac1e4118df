// How long one row of outside input may be: a line of pevro-lookup's
// standard input, a CSV record, a data file record's region text read into
// an index. Real rows are a few dozen bytes; a longer one is a file without
// line ends (or /dev/zero), and reading it whole would take the machine's
// memory. Past the limit a row is refused with its line and the limit, its
// bytes passed over to the next line end, and the reading goes on.
#pragma once

#include <cstddef>
#include <string>

namespace pevro {

inline constexpr std::size_t kMaxRowBytes = std::size_t{1} << 20;

// "1 MiB", "64 KiB", "100 bytes": how messages name a limit.
std::string byte_count_text(std::size_t bytes);

// Why a row past `limit` bytes is refused, as every reader words it.
std::string too_long_row_text(std::size_t limit);

}  // namespace pevro
