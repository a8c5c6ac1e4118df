#include "dataset/default_data.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "dataset/curated_area_codes.h"
#include "dataset/prefecture_renames.h"
#include "dataset/region_names.h"
#include "messages.h"

namespace pevro::tools {

DefaultData make_default_data(const std::function<std::string(std::int32_t)>& describe,
                              const AreaCodeTable& area_codes, const SegmentTable& segments,
                              std::int32_t first, std::int32_t last) {
  DefaultData data;
  std::vector<PrefixRegion> rows;
  std::unordered_map<std::string, std::uint32_t> region_ids;
  // Several hundred distinct descriptions stand for 700,000 prefixes; each is
  // shortened and resolved once.
  struct Place {
    bool known = false;
    std::string fields;  // province, city, area code
    bool has_area_code = false;
  };
  std::unordered_map<std::string, Place> places;
  std::set<std::string> unresolved;
  const std::string no_place = std::string(text::kUnknown) + " " + std::string(text::kUnknown) + " " +
                               std::string(text::kUnknown);

  for (std::int32_t prefix = first; prefix <= last; ++prefix) {
    std::string description = describe(prefix);
    auto [it, inserted] = places.try_emplace(description);
    Place& place = it->second;
    if (inserted) {
      if (std::optional<ShortRegion> source = shorten_region(description)) {
        ShortRegion region = current_name(*source);
        place.known = true;
        if (region.city.empty()) region.city = text::kUnknown;
        std::optional<std::string> code;
        if (std::optional<std::string_view> curated = curated_area_code(region)) {
          code = std::string(*curated);
        } else {
          code = area_codes.find(region);
        }
        place.has_area_code = code.has_value();
        if (!code) unresolved.insert(region.province + " " + region.city);
        place.fields = region.province + " " + region.city + " " + code.value_or(std::string(text::kUnknown));
      }
    }

    std::optional<Segment> segment = segments.find(prefix);
    if (!place.known && !segment) continue;
    const bool placed = place.known && (!segment || segment->has_place);
    std::string text = (placed ? place.fields : no_place) + " " +
                       std::string(segment ? segment->card_type : text::kUnknown);
    auto [rid, new_region] = region_ids.try_emplace(std::move(text), static_cast<std::uint32_t>(data.regions.size()));
    if (new_region) data.regions.push_back(rid->first);
    rows.push_back(PrefixRegion{prefix, rid->second});
    ++data.prefixes;
    if (placed) {
      ++data.placed;
      if (!place.has_area_code) ++data.no_area_code;
      if (!segment) ++data.no_operator;
    } else {
      ++data.card_type_only;
      if (place.known) ++data.place_withheld;
    }
  }
  data.ranges = merge_ranges(rows);
  data.unresolved_places.assign(unresolved.begin(), unresolved.end());
  return data;
}

}  // namespace pevro::tools
