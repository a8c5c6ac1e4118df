// The default data set: every 7-digit mobile prefix the phone-number library
// places in a province, with short place names, the area code the library
// gives the same place, and the operator from the segment table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "area_codes.h"
#include "range_writer.h"
#include "segment_table.h"

namespace pevro::tools {

// Stands in a field the source cannot fill, so the line still has four.
inline constexpr std::string_view kUnknownField = "未知";

inline constexpr std::int32_t kFirstMobilePrefix = 1300000;
inline constexpr std::int32_t kLastMobilePrefix = 1999999;

struct DefaultData {
  std::vector<RangeLine> ranges;
  std::vector<std::string> regions;  // UTF-8, fields joined by spaces
  std::size_t prefixes = 0;          // prefixes with a record
  std::size_t no_area_code = 0;      // of those, without a resolved area code
  std::size_t no_operator = 0;       // of those, without a segment entry
  std::vector<std::string> unresolved_places;  // "广东 某市", sorted, once each
};

// `describe` gives the library's description of a 7-digit prefix.
DefaultData make_default_data(const std::function<std::string(std::int32_t)>& describe,
                              const AreaCodeTable& area_codes, const SegmentTable& segments,
                              std::int32_t first = kFirstMobilePrefix,
                              std::int32_t last = kLastMobilePrefix);

}  // namespace pevro::tools
