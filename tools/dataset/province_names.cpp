#include "dataset/province_names.h"

#include <array>

#include "dataset/region_names.h"

namespace pevro::tools {

std::optional<std::string> province_short_form(std::string_view name) {
  // The suffixes of official province-level names; which short name takes
  // which is the region-name table's knowledge, asked below.
  static constexpr std::array<std::string_view, 7> kSuffixes{
      "市", "省", "自治区", "壮族自治区", "回族自治区", "维吾尔自治区", "特别行政区"};
  std::optional<ShortRegion> region = shorten_region(name);
  if (!region || region->province == name) return std::nullopt;
  if (name.substr(0, region->province.size()) != region->province) return std::nullopt;
  const std::string_view rest = name.substr(region->province.size());
  for (std::string_view suffix : kSuffixes)
    if (rest == suffix) return region->province;
  return std::nullopt;
}

}  // namespace pevro::tools
