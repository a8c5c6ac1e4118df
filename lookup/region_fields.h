// Cuts a region text into the four result fields at its first four spaces,
// and decodes them as every program shows them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pevro {

struct RegionFields {
  std::string province;   // 省份
  std::string city;       // 城市
  std::string area_code;  // 区号
  std::string card_type;  // 卡型
  friend bool operator==(const RegionFields&, const RegionFields&) = default;
};

// Bytes before the first space are dropped; each of the first four spaces
// starts the next field; later spaces belong to the card type.
RegionFields split_region_text(std::string_view region);
// The same fields, in place: province, city, area code, card type.
std::array<std::string_view, 4> region_field_views(std::string_view region);

// The four fields of a region text (GBK, as the data file holds it) in
// UTF-8, as the programs print them: split as above, each decoded.
RegionFields decoded_region_fields(std::string_view region);

}  // namespace pevro
