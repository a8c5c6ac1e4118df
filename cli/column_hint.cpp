#include "column_hint.h"

#include "output_format.h"

namespace pevro::cli {
namespace {

// Fewer rows than this say little about a column.
constexpr std::uint64_t kFewestRowsForTheHint = 20;

}  // namespace

std::string numberless_column_hint(const RunCounts& counts, bool table, std::size_t column,
                                   const std::vector<std::string>& names) {
  if (counts.surveyed_rows < kFewestRowsForTheHint || counts.surveyed_refused * 10 < counts.surveyed_rows * 9) {
    return {};
  }
  const auto named = [&](std::size_t f) {
    std::string text = "column " + std::to_string(f + 1);
    if (f < names.size()) {
      text += " (\"";
      append_tsv_escaped(text, names[f]);
      text += "\")";
    }
    return text;
  };
  std::string hint = "pevro-lookup: " + std::to_string(counts.surveyed_refused) + " of the first " +
                     std::to_string(counts.surveyed_rows) + (table ? " rows hold no number in " + named(column)
                                                                   : " lines hold no number");
  if (!table) return hint + "\n";
  std::size_t best = column;
  for (std::size_t f = 0; f < counts.numbers_elsewhere.size(); ++f) {
    if (counts.numbers_elsewhere[f] * 2 >= counts.surveyed_refused &&
        (best == column || counts.numbers_elsewhere[f] > counts.numbers_elsewhere[best])) {
      best = f;
    }
  }
  if (best == column) return hint + "; no other column looks like phone numbers either\n";
  return hint + "; " + named(best) + " looks like phone numbers: --column " + std::to_string(best + 1) + "\n";
}

}  // namespace pevro::cli
