// The default data set: a record for every 7-digit prefix of a segment the
// segment table lists, and for every prefix the phone-number library places
// in a province. Places carry short current names and the area code of the
// place; the card type comes from the segment table. A listed prefix the
// library does not place still answers with its card type.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datafile/mobile_prefixes.h"
#include "datafile/range_writer.h"
#include "dataset/area_codes.h"
#include "dataset/segment_table.h"

namespace pevro::tools {

struct DefaultData {
  std::vector<RangeLine> ranges;
  std::vector<std::string> regions;  // UTF-8, fields joined by spaces
  std::size_t prefixes = 0;          // prefixes with a record
  std::size_t placed = 0;            // of those, with a province
  std::size_t card_type_only = 0;    // of those, with a card type and no place
  std::size_t no_area_code = 0;      // placed, but without a resolved area code
  std::size_t no_operator = 0;       // placed, but without a segment entry
  std::size_t place_withheld = 0;    // placed by the library in a no-place block
  std::vector<std::string> unresolved_places;  // "广东 某市", sorted, once each
};

// `describe` gives the library's description of a 7-digit prefix.
DefaultData make_default_data(const std::function<std::string(std::int32_t)>& describe,
                              const AreaCodeTable& area_codes, const SegmentTable& segments,
                              std::int32_t first = kFirstMobilePrefix,
                              std::int32_t last = kLastMobilePrefix);

}  // namespace pevro::tools
