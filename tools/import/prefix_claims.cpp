#include "import/prefix_claims.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace pevro::tools {

std::optional<Claims::Conflict> Claims::claim(const TableRow& row) {
  auto it = runs_.upper_bound(row.low);
  if (it != runs_.begin() && std::prev(it)->second.high >= row.low) --it;
  for (auto o = it; o != runs_.end() && o->first <= row.high; ++o)
    if (o->second.region != row.region) return Conflict{std::max(o->first, row.low), o->second.line};
  std::int64_t next = row.low;  // first prefix not yet looked at
  std::vector<std::pair<std::int32_t, std::int32_t>> gaps;
  for (auto o = it; o != runs_.end() && o->first <= row.high; ++o) {
    if (o->first > next) gaps.emplace_back(static_cast<std::int32_t>(next), o->first - 1);
    next = std::int64_t{o->second.high} + 1;
  }
  if (next <= row.high) gaps.emplace_back(static_cast<std::int32_t>(next), row.high);
  for (const auto& [low, high] : gaps) runs_.emplace(low, Run{high, row.region, row.line});
  return std::nullopt;
}

std::vector<RangeLine> Claims::ranges() const {
  std::vector<RangeLine> out;
  for (const auto& [low, run] : runs_) {
    if (!out.empty() && out.back().region == run.region && std::int64_t{out.back().high} + 1 == low) {
      out.back().high = run.high;
    } else {
      out.push_back(RangeLine{low, run.high, run.region});
    }
  }
  return out;
}

}  // namespace pevro::tools
