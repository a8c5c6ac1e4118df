#include "default_data.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "region_names.h"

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

  for (std::int32_t prefix = first; prefix <= last; ++prefix) {
    std::string description = describe(prefix);
    auto [it, inserted] = places.try_emplace(description);
    Place& place = it->second;
    if (inserted) {
      if (std::optional<ShortRegion> region = shorten_region(description)) {
        place.known = true;
        if (region->city.empty()) region->city = kUnknownField;
        std::optional<std::string> code = area_codes.find(*region);
        place.has_area_code = code.has_value();
        if (!code) unresolved.insert(region->province + " " + region->city);
        place.fields = region->province + " " + region->city + " " + code.value_or(std::string(kUnknownField));
      }
    }
    if (!place.known) continue;

    std::optional<std::string_view> carrier = segments.operator_for(prefix);
    std::string text = place.fields + " " + std::string(carrier.value_or(kUnknownField));
    auto [rid, new_region] = region_ids.try_emplace(std::move(text), static_cast<std::uint32_t>(data.regions.size()));
    if (new_region) data.regions.push_back(rid->first);
    rows.push_back(PrefixRegion{prefix, rid->second});
    ++data.prefixes;
    if (!place.has_area_code) ++data.no_area_code;
    if (!carrier) ++data.no_operator;
  }
  data.ranges = merge_ranges(rows);
  data.unresolved_places.assign(unresolved.begin(), unresolved.end());
  return data;
}

}  // namespace pevro::tools
