#include "datafile/segment_coverage.h"

#include <algorithm>

#include "datafile/mobile_prefixes.h"
#include "messages.h"

namespace pevro::tools {

bool SegmentCoverage::names_a_place(std::string_view province, std::string_view city) {
  auto known = [](std::string_view field) { return !field.empty() && field != text::kUnknown; };
  return known(province) || known(city);
}

bool SegmentCoverage::names_a_card_type(std::string_view card_type) {
  return !card_type.empty() && card_type != text::kUnknown;
}

void SegmentCoverage::add(std::int64_t low, std::int64_t high, bool placed, bool has_card_type) {
  if (!placed && !has_card_type) return;
  low = std::max<std::int64_t>(low, kFirstMobilePrefix);
  high = std::min<std::int64_t>(high, kLastMobilePrefix);
  constexpr std::int64_t kSegmentSize = 10000;
  // One step per segment the range touches, not per key.
  while (low <= high) {
    const std::int64_t segment = low / kSegmentSize;
    const std::int64_t end = std::min(high, segment * kSegmentSize + kSegmentSize - 1);
    Counts& counts = segments_[static_cast<int>(segment)];
    std::int64_t& count = placed ? counts.placed : counts.card_type_only;
    count += end - low + 1;
    (placed ? total_.placed : total_.card_type_only) += end - low + 1;
    low = end + 1;
  }
}

}  // namespace pevro::tools
