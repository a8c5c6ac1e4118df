// Turns per-prefix region texts into the records of a data file: consecutive
// prefixes with the same text become one range, one well-formed line each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pevro::tools {

class AtomicFile;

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

// Writes "low high<space>" + GBK region + CR LF per range. `regions` are UTF-8
// region texts (without the leading space) that encode in GBK; throws
// std::runtime_error naming the first that does not.
void write_ranges(AtomicFile& out, const std::vector<RangeLine>& ranges,
                  const std::vector<std::string>& regions);

}  // namespace pevro::tools
