// Area codes the phone-number library leaves out, or gives two of with equal
// standing, for a prefecture that mobile prefixes are placed in. They win
// over what the library's fixed-line descriptions suggest.
#pragma once

#include <optional>
#include <string_view>

#include "dataset/region_names.h"

namespace pevro::tools {

// The curated area code of a place under its current name, or nothing.
std::optional<std::string_view> curated_area_code(const ShortRegion& region);

}  // namespace pevro::tools
