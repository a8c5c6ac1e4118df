#include "import/change_notes.h"

#include <map>

#include "dataset/card_type_names.h"
#include "dataset/province_names.h"

namespace pevro::tools {
namespace {

using Written = std::map<std::string, std::uint64_t>;

// "移动 -> 中国移动 (2), 联通 -> 中国联通 (1)", and the rows in all.
std::string forms_changed(const Written& written, std::string (*to)(const std::string&), std::uint64_t& rows) {
  std::string forms;
  for (const auto& [name, count] : written) {
    rows += count;
    forms += (forms.empty() ? "" : ", ") + name + " -> " + to(name) + " (" + std::to_string(count) + ")";
  }
  return forms;
}

std::string short_province(const std::string& name) { return province_short_form(name).value_or(name); }
std::string full_card_type(const std::string& name) { return card_type_full_form(name).value_or(name); }

}  // namespace

std::vector<std::string> change_notes(const std::string& path, const ImportResult& result) {
  std::vector<std::string> notes;
  if (result.filled_unknown != 0)
    notes.push_back(path + ": " + std::to_string(result.filled_unknown) +
                    " entries had an empty province, city or area code; written as 未知");
  if (!result.renamed.shortened_provinces.empty()) {
    std::uint64_t rows = 0;
    const std::string forms = forms_changed(result.renamed.shortened_provinces, short_province, rows);
    notes.push_back(path + ": wrote the province of " + std::to_string(rows) +
                    " rows in its short form, as the default set does: " + forms);
  }
  if (!result.renamed.expanded_card_types.empty()) {
    std::uint64_t rows = 0;
    const std::string forms = forms_changed(result.renamed.expanded_card_types, full_card_type, rows);
    notes.push_back(path + ": wrote the card type of " + std::to_string(rows) +
                    " rows in full, as the default set does: " + forms);
  }
  if (result.hidden_records != 0)
    notes.push_back(path + ": left out " + std::to_string(result.hidden_records) +
                    " records that no query reaches (earlier records answer all their keys, or the low bound is "
                    "above the high; check names them)");
  if (result.keys_outside_prefixes != 0)
    notes.push_back(path + ": left out " + std::to_string(result.keys_outside_prefixes) +
                    " keys outside 1000000..9999999, where no typed number falls");
  if (result.text_after_end_mark_line != 0)
    notes.push_back(path + ":" + std::to_string(result.text_after_end_mark_line) +
                    ": a 0x1A mark ends the file for every query; the text after it was not read");
  return notes;
}

}  // namespace pevro::tools
