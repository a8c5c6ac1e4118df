#include "region_fields.h"

#include "gbk_text.h"

namespace pevro {

std::array<std::string_view, 4> region_field_views(std::string_view region) {
  std::array<std::string_view, 4> fields;
  int current = -1;  // the bytes before the first space belong to no field
  std::size_t run_start = 0;
  // Runs between the first four spaces; after the fourth the rest of the
  // text, spaces and all, is the card type.
  for (std::size_t i = 0; i < region.size() && current < 3; ++i) {
    if (region[i] != ' ') continue;
    if (current >= 0) fields[static_cast<std::size_t>(current)] = region.substr(run_start, i - run_start);
    ++current;
    run_start = i + 1;
  }
  if (current >= 0) fields[static_cast<std::size_t>(current)] = region.substr(run_start);
  return fields;
}

RegionFields split_region_text(std::string_view region) {
  const std::array<std::string_view, 4> f = region_field_views(region);
  return {std::string(f[0]), std::string(f[1]), std::string(f[2]), std::string(f[3])};
}

RegionFields decoded_region_fields(std::string_view region) {
  RegionFields f = split_region_text(region);
  for (std::string* field : {&f.province, &f.city, &f.area_code, &f.card_type}) *field = gbk_to_utf8(*field);
  return f;
}

}  // namespace pevro
