#include "import/phonedat_reader.h"

#include <array>
#include <unordered_map>

#include "dataset/province_names.h"
#include "import/text_fields.h"
#include "messages.h"

namespace pevro::tools {

ImportResult import_phonedat(const PhoneDat& dat) {
  ImportResult result;
  std::vector<PrefixRegion> rows;
  std::unordered_map<std::string, std::uint32_t> region_ids;
  for (std::size_t i = 0; i < dat.entries.size(); ++i) {
    const PhoneDatEntry& e = dat.entries[i];
    ++result.rows;
    auto or_unknown = [](const std::string& s) { return s.empty() ? std::string(pevro::text::kUnknown) : s; };
    std::array<std::string, 4> text{or_unknown(e.province), or_unknown(e.city), or_unknown(e.area_code),
                                    std::string(phonedat_card_type(e.card_type))};
    static constexpr std::array<Column, 4> kColumns{Column::kProvince, Column::kCity, Column::kAreaCode,
                                                    Column::kCardType};
    std::optional<FieldProblem> problem;
    for (std::size_t k = 0; k < text.size() && !problem; ++k) problem = text_field_problem(kColumns[k], text[k]);
    if (problem) {
      result.leave_out(Failure{.message = "index entry " + std::to_string(i) + ": prefix " +
                                                   std::to_string(e.prefix) + ": " + problem->message});
      continue;
    }
    if (e.province.empty() || e.city.empty() || e.area_code.empty()) ++result.filled_unknown;
    if (std::optional<std::string> short_form = province_short_form(text[0])) {
      ++result.shortened_provinces[text[0]];
      text[0] = *short_form;
    }
    auto [it, inserted] = region_ids.try_emplace(region_text(text[0], text[1], text[2], text[3]),
                                                 static_cast<std::uint32_t>(result.regions.size()));
    if (inserted) result.regions.push_back(it->first);
    rows.push_back(PrefixRegion{e.prefix, it->second});
    ++result.used;
  }
  // The reader refused an unsorted index, so `rows` is sorted with no prefix twice.
  result.ranges = merge_ranges(rows);
  return result;
}

}  // namespace pevro::tools
