// Prefectures the phone-number library still names as they were called when
// their number blocks were assigned. Our users read today's names.
#pragma once

#include "dataset/region_names.h"

namespace pevro::tools {

// `region` with its city under today's name; unchanged when it was not
// renamed. Prefectures merged away into another (巢湖, 莱芜) are not renames:
// they keep their name, which still names a place of the city that took
// them in.
ShortRegion current_name(ShortRegion region);

}  // namespace pevro::tools
