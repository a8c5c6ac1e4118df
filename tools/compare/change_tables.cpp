/*
 * Writes two kinds of comparison as CSV text: a fixed header, then a row for each range in the
 * order the comparison left them. A row is a vector of views, reused from row to row, that gathers
 * the bounds, the named change bits and the four region fields of either side before it is
 * appended. The views borrow from strings that must live until then.
 */
#include "compare/change_tables.h"

#include <string_view>

#include "csv_writer.h"

namespace pevro::tools {
namespace {

// Names joined by spaces, in the order given, for the bits set.
template <std::size_t N>
std::string kinds_named(unsigned bits, const std::pair<unsigned, std::string_view> (&names)[N]) {
  // Order follows the table, not the bit values; with diff's names, bits 12 give "moved
  // area_code", and no bits give an empty text.
  std::string text;
  for (const auto& [bit, name] : names)
    if (bits & bit) text.append(text.empty() ? "" : " ").append(name);
  return text;
}

void append_row(std::string& out, std::vector<std::string_view>& fields) {
  append_csv_fields(out, fields);
  out += '\n';
}

}  // namespace

std::string merge_report_csv(const MergedData& merged, const std::vector<std::string>& source_names) {
  static constexpr std::pair<unsigned, std::string_view> kNames[] = {
      {kOtherPlace, "place"}, {kOtherAreaCode, "area_code"}, {kOtherCardType, "card_type"}, {kFills, "fills"}};
  std::string out =
      "low,high,source,differs,province,city,area_code,card_type,written_from,written_province,written_city,"
      "written_area_code,written_card_type\n";
  std::vector<std::string_view> fields;
  for (const DifferenceRange& d : merged.differences) {
    // Named locals, since the row holds only views of them: a temporary would be gone before
    // append_row reads it.
    const std::string low = std::to_string(d.low);
    const std::string high = std::to_string(d.high);
    const std::string differs = kinds_named(d.differences, kNames);
    // Source numbers index source_names, which must hold a name for each merged source, in merge
    // order.
    fields = {low, high, source_names[d.source], differs};
    // Both region numbers of a difference index merged.regions, whichever source the text came
    // from.
    for (std::string_view f : region_fields(merged.regions[d.its_region])) fields.push_back(f);
    fields.push_back(source_names[d.written_by]);
    for (std::string_view f : region_fields(merged.regions[d.written_region])) fields.push_back(f);
    append_row(out, fields);
  }
  return out;
}

std::string diff_csv(const AnswerDiff& diff, const ImportResult& old_set, const ImportResult& new_set) {
  static constexpr std::pair<unsigned, std::string_view> kNames[] = {{kGained, "gained"},
                                                                     {kLost, "lost"},
                                                                     {kMoved, "moved"},
                                                                     {kAreaCodeChanged, "area_code"},
                                                                     {kCardTypeChanged, "card_type"}};
  std::string out =
      "low,high,change,old_province,old_city,old_area_code,old_card_type,new_province,new_city,new_area_code,"
      "new_card_type\n";
  const auto append_side = [](std::vector<std::string_view>& fields, const ImportResult& set, std::uint32_t region) {
    // kUncovered is no index and must be caught first. Its four empty fields keep the columns
    // aligned and differ from a covering range that answers 未知.
    if (region == kUncovered) {
      fields.insert(fields.end(), 4, std::string_view());
      return;
    }
    for (std::string_view f : region_fields(set.regions[region])) fields.push_back(f);
  };
  std::vector<std::string_view> fields;
  for (const ChangeRange& c : diff.changes) {
    const std::string low = std::to_string(c.low);
    const std::string high = std::to_string(c.high);
    const std::string change = kinds_named(c.kinds, kNames);
    fields = {low, high, change};
    append_side(fields, old_set, c.old_region);
    append_side(fields, new_set, c.new_region);
    append_row(out, fields);
  }
  return out;
}

}  // namespace pevro::tools
