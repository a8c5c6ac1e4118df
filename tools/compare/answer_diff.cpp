/*
 * Lays the two sets over each other and, for each piece of keys with one pair of answers, works
 * out which kinds of change it shows. The verdict is cached by the pair of region numbers, and
 * pieces without a change are dropped at once. The rest extend the list of changes, then go into
 * the total, the province's counts and the segments' counts, so all of these cover the same
 * prefixes.
 */
#include "compare/answer_diff.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "compare/key_overlay.h"
#include "messages.h"

namespace pevro::tools {
namespace {

using Fields = std::array<std::string_view, 4>;

const Fields kNoAnswer{text::kUnknown, text::kUnknown, text::kUnknown, text::kUnknown};

bool known(std::string_view field) { return field != text::kUnknown; }
bool has_place(const Fields& f) { return known(f[0]) || known(f[1]); }

// Gained, lost and moved exclude one another. An area code counts only with a place on both sides,
// so a gained city with a new code is just kGained; the card type is compared regardless of place.
unsigned change_kinds(const Fields& before, const Fields& after) {
  unsigned kinds = 0;
  const bool placed_before = has_place(before);
  const bool placed_after = has_place(after);
  if (!placed_before && placed_after) kinds |= kGained;
  if (placed_before && !placed_after) kinds |= kLost;
  if (placed_before && placed_after) {
    if (before[0] != after[0] || before[1] != after[1]) kinds |= kMoved;
    if (before[2] != after[2]) kinds |= kAreaCodeChanged;
  }
  if (before[3] != after[3]) kinds |= kCardTypeChanged;
  return kinds;
}

constexpr std::int32_t kSegmentSize = 10'000;  // 7-digit prefixes in a 3-digit segment

}  // namespace

// A prefix can count under several kinds: 100 prefixes with kinds 12 add 100 to prefixes, moved
// and area_code, so the kinds may sum to more than prefixes.
void ChangeCounts::add(unsigned kinds, std::int64_t count) {
  prefixes += count;
  if (kinds & kGained) gained += count;
  if (kinds & kLost) lost += count;
  if (kinds & kMoved) moved += count;
  if (kinds & kAreaCodeChanged) area_code += count;
  if (kinds & kCardTypeChanged) card_type += count;
}

AnswerDiff diff_answers(const ImportResult& old_set, const ImportResult& new_set) {
  AnswerDiff diff;
  const auto fields_of = [](const ImportResult& set, std::uint32_t region) {
    return region == kUncovered ? kNoAnswer : region_fields(set.regions[region]);
  };
  // Pairs of texts repeat over many ranges; each pair is compared once.
  struct Compared {
    unsigned kinds;
    std::string province;
  };
  std::unordered_map<std::uint64_t, Compared> compared;

  overlay_keys(old_set.ranges, new_set.ranges, [&](std::int32_t low, std::int32_t high, std::size_t a, std::size_t b) {
    const std::uint32_t before = a == kNoRange ? kUncovered : old_set.ranges[a].region;
    const std::uint32_t after = b == kNoRange ? kUncovered : new_set.ranges[b].region;
    // Old number in the upper 32 bits, new in the lower; kUncovered fits there as a number of its
    // own.
    auto [it, fresh] = compared.try_emplace(std::uint64_t{before} << 32 | after);
    if (fresh) {
      const Fields old_fields = fields_of(old_set, before);
      const Fields new_fields = fields_of(new_set, after);
      it->second.kinds = change_kinds(old_fields, new_fields);
      it->second.province = std::string(has_place(new_fields) ? new_fields[0] : old_fields[0]);
    }
    const Compared& c = it->second;
    if (c.kinds == 0) return;
    if (!diff.changes.empty()) {
      ChangeRange& last = diff.changes.back();
      // Unchanged or uncovered keys leave a gap, and the adjacency test keeps a range from
      // bridging it.
      if (last.old_region == before && last.new_region == after && std::int64_t{last.high} + 1 == low)
        last.high = high;
      else
        diff.changes.push_back({low, high, before, after, c.kinds});
    } else {
      diff.changes.push_back({low, high, before, after, c.kinds});
    }
    const std::int64_t prefixes = std::int64_t{high} - low + 1;
    diff.total.add(c.kinds, prefixes);
    diff.by_province[c.province].add(c.kinds, prefixes);
    // A piece may cross segments: 1309995..1310004 counts 5 in segment 130, up to 1309999, and 5
    // in 131.
    for (std::int64_t from = low; from <= high;) {
      const std::int64_t segment = from / kSegmentSize;
      const std::int64_t to = std::min<std::int64_t>(high, (segment + 1) * kSegmentSize - 1);
      diff.by_segment[static_cast<int>(segment)].add(c.kinds, to - from + 1);
      from = to + 1;
    }
  });
  return diff;
}

}  // namespace pevro::tools
