#include "import/phonedat_reader.h"

#include <unordered_map>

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
    PlaceFields text{or_unknown(e.province), or_unknown(e.city), or_unknown(e.area_code),
                     std::string(phonedat_card_type(e.card_type))};
    if (std::optional<FieldProblem> problem = place_fields_problem(text)) {
      result.problems.push_back(Failure{.message = "index entry " + std::to_string(i) + ": prefix " +
                                                   std::to_string(e.prefix) + ": " + problem->message});
      continue;
    }
    if (e.province.empty() || e.city.empty() || e.area_code.empty()) ++result.filled_unknown;
    write_in_default_names(text, result.renamed);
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
