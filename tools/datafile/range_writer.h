// Turns per-prefix region texts into the records of a data file: consecutive
// prefixes with the same text become one range, one well-formed line each.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "output_file.h"

namespace pevro::tools {

struct PrefixRegion {
  std::int32_t prefix;
  std::uint32_t region;  // index into the caller's region list
};

struct RangeLine {
  std::int32_t low;
  std::int32_t high;
  std::uint32_t region;
};

// `rows` must be sorted by prefix with no prefix twice.
std::vector<RangeLine> merge_ranges(const std::vector<PrefixRegion>& rows);

// The four fields joined by single spaces, as they follow the high bound.
std::string region_text(std::string_view province, std::string_view city,
                        std::string_view area_code, std::string_view card_type);

// The four fields of a text region_text joined: cut at its first three
// spaces, the card type taking the rest, as a query cuts a record's text.
std::array<std::string_view, 4> region_fields(std::string_view joined);

// Why a record whose text (from the space after its high bound, in GBK)
// is `gbk_bytes` long is not written: longer than the row limit
// (lookup/input_limits.h), past which pevro-lookup reads no record.
std::string record_too_long_text(std::size_t gbk_bytes);

// Writes the data file into `out` and syncs it, for the caller to commit:
// "low high<space>" + GBK region + CR LF per range. A file is written whole
// or not at all (see OutputFile); a device or pipe gets the bytes as they
// come. `regions` are
// UTF-8 region texts (without the leading space) that encode in GBK, each
// within the row limit; the first that is not fails the write before any
// byte is written.
Result<void> write_data_file(OutputFile& out, const std::vector<RangeLine>& ranges,
                             const std::vector<std::string>& regions);

}  // namespace pevro::tools
