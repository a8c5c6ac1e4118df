#include "import/phonedat_reader.h"

#include <array>
#include <optional>
#include <unordered_map>

#include "import/text_fields.h"
#include "datafile/range_writer.h"
#include "input_limits.h"
#include "messages.h"

namespace pevro::tools {
namespace {

// What the rules make of one record's texts with one card type: the text
// written, or why the entries cannot be used. Half a million entries share
// a few thousand of these, so each is decided once.
struct Decision {
  std::uint32_t region = 0;
  std::optional<std::string> problem;
  bool filled_unknown = false;
  NameChanges renamed;  // of one entry
  std::uint64_t entries = 0;
};

Decision decide(const PhoneDatRecord& e, std::uint8_t card_type, ImportResult& result,
                std::unordered_map<std::string, std::uint32_t>& region_ids) {
  Decision d;
  // Texts whose GBK form is surely past the row limit (a character takes
  // two thirds of its UTF-8 bytes or more) are refused before they are
  // copied; written_text_problem measures the rest exactly.
  const std::size_t bytes = e.province.size() + e.city.size() + e.area_code.size();
  if (bytes > kMaxRowBytes / 2 * 3) {
    d.problem = record_too_long_text(bytes);
    return d;
  }
  auto or_unknown = [](std::string_view s) { return std::string(s.empty() ? pevro::text::kUnknown : s); };
  PlaceFields text{or_unknown(e.province), or_unknown(e.city), or_unknown(e.area_code),
                   std::string(phonedat_card_type(card_type))};
  if (std::optional<FieldProblem> problem = place_fields_problem(text)) {
    d.problem = std::move(problem->message);
    return d;
  }
  d.filled_unknown = e.province.empty() || e.city.empty() || e.area_code.empty();
  write_in_default_names(text, d.renamed);
  if (std::optional<std::string> why = written_text_problem(text)) {
    d.problem = std::move(*why);
    return d;
  }
  auto [it, inserted] = region_ids.try_emplace(region_text(text[0], text[1], text[2], text[3]),
                                               static_cast<std::uint32_t>(result.regions.size()));
  if (inserted) result.regions.push_back(it->first);
  d.region = it->second;
  return d;
}

}  // namespace

ImportResult import_phonedat(const PhoneDat& dat) {
  ImportResult result;
  std::vector<PrefixRegion> rows;
  rows.reserve(dat.entries.size());
  std::unordered_map<std::string, std::uint32_t> region_ids;
  // By record number, then card type (1 to 8).
  std::vector<std::array<std::optional<Decision>, 9>> decisions;
  decisions.resize(dat.records.size());
  for (std::size_t i = 0; i < dat.entries.size(); ++i) {
    const PhoneDatEntry& e = dat.entries[i];
    ++result.rows;
    std::optional<Decision>& decision = decisions[e.record][e.card_type % 9];
    if (!decision) decision = decide(dat.records[e.record], e.card_type, result, region_ids);
    ++decision->entries;
    if (decision->problem) {
      result.leave_out(Failure{.message = "index entry " + std::to_string(i + 1) + ": prefix " +
                                          std::to_string(e.prefix) + ": " + *decision->problem});
      continue;
    }
    rows.push_back(PrefixRegion{e.prefix, decision->region});
    ++result.used;
  }
  for (const auto& by_card : decisions) {
    for (const std::optional<Decision>& d : by_card) {
      if (!d || d->problem) continue;
      if (d->filled_unknown) result.filled_unknown += d->entries;
      add_name_changes(result.renamed, d->renamed, d->entries);
    }
  }
  // The reader refused an unsorted index, so `rows` is sorted with no prefix twice.
  result.ranges = merge_ranges(rows);
  return result;
}

}  // namespace pevro::tools
