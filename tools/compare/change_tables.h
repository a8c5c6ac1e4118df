// The CSV tables of merge --report and diff --csv: one row per range of
// prefixes over which both answers stay the same, the fields in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "compare/answer_diff.h"
#include "compare/source_merge.h"

namespace pevro::tools {

// low,high,source,differs,province,city,area_code,card_type,written_from,
// written_province,written_city,written_area_code,written_card_type: the
// source's answer against the one written, "differs" naming how (place,
// area_code, card_type, fills), sources by `source_names`.
std::string merge_report_csv(const MergedData& merged, const std::vector<std::string>& source_names);

// low,high,change,old_province,...,old_card_type,new_province,...,
// new_card_type: "change" naming the kinds (gained, lost, moved, area_code,
// card_type); a side no range covers has empty fields.
std::string diff_csv(const AnswerDiff& diff, const ImportResult& old_set, const ImportResult& new_set);

}  // namespace pevro::tools
