#include "dataset/prefecture_renames.h"

#include <array>
#include <string_view>

namespace pevro::tools {
namespace {

struct Rename {
  std::string_view province;
  std::string_view old_city;
  std::string_view city;
};

// Source: the State Council's approvals of renamed prefecture-level cities,
// as published by the Ministry of Civil Affairs. Only names the library
// still uses in its zh descriptions of mobile prefixes are listed.
constexpr std::array<Rename, 1> kRenames{{
    {"湖北", "襄樊", "襄阳"},  // 2010
}};

}  // namespace

ShortRegion current_name(ShortRegion region) {
  for (const Rename& r : kRenames)
    if (r.province == region.province && r.old_city == region.city) region.city = r.city;
  return region;
}

}  // namespace pevro::tools
