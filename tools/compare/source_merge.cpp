/*
 * Merges sources in order of priority: the answer already written for a key stands, and a later
 * source adds keys not yet covered and, if asked, fields still unknown. Each source is laid over
 * the list written so far, which yields a new list and a tally. All texts share one table, so
 * region numbers compare across sources and index the final regions. The list keeps each answer's
 * source until the end, when neighbours are joined without it.
 */
#include "compare/source_merge.h"

#include <array>
#include <string_view>
#include <unordered_map>

#include "compare/key_overlay.h"
#include "compare/region_table.h"
#include "import/text_fields.h"
#include "messages.h"

namespace pevro::tools {
namespace {

// A run of keys and the answer written for them, with the source it came
// from.
struct Written {
  std::int32_t low;
  std::int32_t high;
  std::uint32_t region;
  std::uint32_t source;
};

struct Compared {
  unsigned differences = 0;
  std::uint32_t filled = 0;  // the written answer with the fields it fills
};

bool known(std::string_view field) { return field != text::kUnknown; }

// A later source's answer `its` against the answer written. A place is
// filled only where no field of it disagrees, and its area code only once
// the place is the later source's own: an area code belongs to its city.
Compared compare_answers(RegionTable& table, std::uint32_t written, std::uint32_t its) {
  // Copies, so the views below do not depend on the table's storage, which number_of may move.
  const std::string written_text = table.text(written);
  const std::string its_text = table.text(its);
  const std::array<std::string_view, 4> w = region_fields(written_text);
  const std::array<std::string_view, 4> t = region_fields(its_text);
  Compared c;
  // Fields conflict only where both are known: an unknown city against a known one is a gap, not
  // another place.
  const bool other_place = (known(w[0]) && known(t[0]) && w[0] != t[0]) || (known(w[1]) && known(t[1]) && w[1] != t[1]);
  if (other_place) c.differences |= kOtherPlace;
  if (known(w[2]) && known(t[2]) && w[2] != t[2]) c.differences |= kOtherAreaCode;
  if (known(w[3]) && known(t[3]) && w[3] != t[3]) c.differences |= kOtherCardType;

  std::array<std::string_view, 4> filled = w;
  if (!other_place) {
    if (!known(filled[0])) filled[0] = t[0];
    if (!known(filled[1])) filled[1] = t[1];
    // Tested after the place is filled: a written province without a city takes both city and code
    // from a source with the same province. If the source lacks a city the written answer has, the
    // places differ and its code is not taken.
    if (!known(filled[2]) && filled[0] == t[0] && filled[1] == t[1]) filled[2] = t[2];
  }
  if (!known(filled[3])) filled[3] = t[3];
  c.filled = written;
  // Each text passed import's rules alone; a mix of two must pass them too.
  const PlaceFields mixed{std::string(filled[0]), std::string(filled[1]), std::string(filled[2]),
                          std::string(filled[3])};
  // A mix that breaks import's rules is dropped whole, leaving the written number and no kFills.
  if (filled != w && !written_text_problem(mixed)) {
    c.differences |= kFills;
    c.filled = table.number_of(region_text(filled[0], filled[1], filled[2], filled[3]));
  }
  return c;
}

void count(SourceTally& tally, unsigned differences, std::int64_t prefixes) {
  if (differences & kOtherPlace) tally.other_place += prefixes;
  if (differences & kOtherAreaCode) tally.other_area_code += prefixes;
  if (differences & kOtherCardType) tally.other_card_type += prefixes;
  if (differences & kFills) tally.fills += prefixes;
  // The regions differ here, yet nothing conflicts and nothing could be filled: the source knows
  // less, or the mix was refused.
  if (differences == 0) tally.knows_less += prefixes;
}

void add_difference(std::vector<DifferenceRange>& differences, const DifferenceRange& d) {
  if (!differences.empty()) {
    DifferenceRange& last = differences.back();
    if (last.source == d.source && last.written_by == d.written_by && last.its_region == d.its_region &&
        last.written_region == d.written_region && last.differences == d.differences &&
        std::int64_t{last.high} + 1 == d.low) {
      last.high = d.high;
      return;
    }
  }
  differences.push_back(d);
}

}  // namespace

MergedData merge_sources(std::span<const ImportResult* const> sources, const MergeOptions& options) {
  MergedData merged;
  RegionTable table;
  std::vector<Written> written;
  // Pairs of texts repeat over many ranges; each pair is compared once.
  std::unordered_map<std::uint64_t, Compared> compared;

  for (std::uint32_t s = 0; s < sources.size(); ++s) {
    const ImportResult& source = *sources[s];
    std::vector<std::uint32_t> number(source.regions.size());
    for (std::size_t i = 0; i < number.size(); ++i) number[i] = table.number_of(source.regions[i]);

    SourceTally tally;
    std::vector<Written> next;
    // An estimate, not a limit: 4..5 laid over 1..9 makes three pieces of two ranges.
    next.reserve(written.size() + source.ranges.size());
    const auto put = [&next](const Written& w) {
      if (!next.empty() && next.back().region == w.region && next.back().source == w.source &&
          std::int64_t{next.back().high} + 1 == w.low) {
        next.back().high = w.high;
      } else {
        next.push_back(w);
      }
    };
    overlay_keys(written, source.ranges, [&](std::int32_t low, std::int32_t high, std::size_t a, std::size_t b) {
      const std::int64_t prefixes = std::int64_t{high} - low + 1;
      if (b == kNoRange) {
        put({low, high, written[a].region, written[a].source});
        return;
      }
      const std::uint32_t its = number[source.ranges[b].region];
      if (a == kNoRange) {
        tally.gave += prefixes;
        put({low, high, its, s});
        return;
      }
      const Written& before = written[a];
      tally.covered_before += prefixes;
      if (before.region == its) {
        tally.same += prefixes;
        put({low, high, before.region, before.source});
        return;
      }
      // The verdict depends on the two texts alone, so it serves later sources too.
      auto [it, fresh] = compared.try_emplace(std::uint64_t{before.region} << 32 | its);
      if (fresh) it->second = compare_answers(table, before.region, its);
      const Compared c = it->second;
      count(tally, c.differences, prefixes);
      // kFills is tallied and reported even without options.fill; the written answer then stays as
      // it was. Its source stays the earlier one either way.
      const std::uint32_t region = options.fill ? c.filled : before.region;
      put({low, high, region, before.source});
      if (options.keep_differences && c.differences != 0)
        add_difference(merged.differences, {low, high, s, before.source, its, region, c.differences});
    });
    written = std::move(next);
    merged.tallies.push_back(tally);
  }

  for (const Written& w : written) {
    // put kept neighbours from different sources apart; here 1300000..1300004 and 1300005..1300009
    // with one region become a single range.
    if (!merged.ranges.empty() && merged.ranges.back().region == w.region &&
        std::int64_t{merged.ranges.back().high} + 1 == w.low) {
      merged.ranges.back().high = w.high;
    } else {
      merged.ranges.push_back(RangeLine{w.low, w.high, w.region});
    }
  }
  // Last, since it moves the texts out of the table; merged.differences holds numbers into the
  // same list.
  merged.regions = std::move(table.texts());
  return merged;
}

}  // namespace pevro::tools
