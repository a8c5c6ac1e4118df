#include "datafile/covered_keys.h"

#include <algorithm>

namespace pevro::tools {

CoveredKeys::Overlap CoveredKeys::add(std::int64_t low, std::int64_t high, std::uint64_t line,
                                      const std::function<void(std::int64_t, std::int64_t)>& fresh) {
  Overlap overlap;
  // The first run that touches [low - 1, high + 1], so adjacent runs merge.
  auto it = runs_.upper_bound(low);
  if (it != runs_.begin() && std::prev(it)->second.high >= low - 1) --it;

  std::int64_t next_fresh = low;
  std::int64_t merged_low = low;
  std::int64_t merged_high = high;
  std::uint64_t merged_line = line;
  bool first = true;
  auto kept = runs_.end();
  while (it != runs_.end() && it->first <= high + 1) {
    const std::int64_t run_low = it->first;
    const std::int64_t run_high = it->second.high;
    const std::int64_t a = std::max(low, run_low);
    const std::int64_t b = std::min(high, run_high);
    if (a <= b) {
      if (overlap.covered == 0) {
        overlap.first_low = a;
        overlap.first_high = b;
        overlap.first_line = it->second.line;
      }
      overlap.covered += b - a + 1;
      if (fresh && next_fresh < a) fresh(next_fresh, a - 1);
      next_fresh = std::max(next_fresh, b + 1);
    }
    if (first && run_low <= low) {
      // Sorted files land here: the new range extends the run before it,
      // which is updated in place instead of being erased and re-inserted.
      merged_low = run_low;
      merged_line = it->second.line;
      merged_high = std::max(merged_high, run_high);
      kept = it++;
    } else {
      merged_high = std::max(merged_high, run_high);
      it = runs_.erase(it);
    }
    first = false;
  }
  if (fresh && next_fresh <= high) fresh(next_fresh, high);
  covered_ += (high - low + 1) - overlap.covered;

  if (kept != runs_.end()) {
    kept->second.high = merged_high;
  } else {
    runs_.emplace_hint(it, merged_low, Run{merged_high, merged_line});
  }
  return overlap;
}

}  // namespace pevro::tools
