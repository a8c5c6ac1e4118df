#include "region_fields.h"

#include "gbk_text.h"

namespace pevro {

RegionFields split_region_text(std::string_view region) {
  RegionFields fields;
  std::string* const slots[] = {nullptr, &fields.province, &fields.city, &fields.area_code,
                                &fields.card_type};
  int current = 0;
  std::size_t run_start = 0;
  // Copy runs between the first four spaces; after the fourth the rest of
  // the text, spaces and all, is the card type.
  for (std::size_t i = 0; i < region.size() && current < 4; ++i) {
    if (region[i] != ' ') continue;
    if (slots[current]) slots[current]->assign(region.substr(run_start, i - run_start));
    ++current;
    run_start = i + 1;
  }
  if (slots[current] && run_start <= region.size()) slots[current]->assign(region.substr(run_start));
  return fields;
}

RegionFields decoded_region_fields(std::string_view region) {
  RegionFields f = split_region_text(region);
  for (std::string* field : {&f.province, &f.city, &f.area_code, &f.card_type}) *field = gbk_to_utf8(*field);
  return f;
}

}  // namespace pevro
