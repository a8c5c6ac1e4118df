// Data sets merged prefix by prefix, in order of trust: the first source
// that covers a prefix gives its answer, and each later source's answer
// for it is compared with the one written, so the summary can say what
// each source gave and where it disagreed. With fill, a later source fills
// the fields the written answer has as 未知, where its place agrees.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "datafile/range_writer.h"
#include "import/import_result.h"

namespace pevro::tools {

// How a later source's answer for a prefix differs from the one written.
enum MergeDifference : unsigned {
  kOtherPlace = 1,     // both name a province, or a city, and they differ
  kOtherAreaCode = 2,  // both name an area code, and they differ
  kOtherCardType = 4,  // both name a card type, and they differ
  kFills = 8,          // it names a field the written answer has as 未知, and its place agrees
};

// What one source's prefixes came to.
struct SourceTally {
  std::int64_t gave = 0;            // prefixes no source before it covered: its answer was written
  std::int64_t covered_before = 0;  // prefixes a source before it covered
  // Of those: the same four fields; another place, area code or card type
  // (a prefix may count in several); fields it fills (with fill) or could
  // fill; the rest, where it says 未知 where the written answer knows.
  std::int64_t same = 0;
  std::int64_t other_place = 0;
  std::int64_t other_area_code = 0;
  std::int64_t other_card_type = 0;
  std::int64_t fills = 0;
  std::int64_t knows_less = 0;
};

// A run of prefixes where a source's answer was not the one written and
// differs from it, for the report.
struct DifferenceRange {
  std::int32_t low;
  std::int32_t high;
  std::uint32_t source;          // index of the source whose answer this is
  std::uint32_t written_by;      // index of the source whose answer was written
  std::uint32_t its_region;      // into MergedData::regions
  std::uint32_t written_region;  // the answer written (filled, with fill)
  unsigned differences;          // MergeDifference bits
};

struct MergedData {
  std::vector<RangeLine> ranges;     // sorted, disjoint, neighbours of one text joined
  std::vector<std::string> regions;  // UTF-8, four fields joined by spaces
  std::vector<SourceTally> tallies;  // one per source, in order
  std::vector<DifferenceRange> differences;  // in source order, then key order; when asked for
};

struct MergeOptions {
  bool fill = false;
  bool keep_differences = false;
};

// `sources` in order of trust, each sorted and disjoint as the readers give
// them.
MergedData merge_sources(std::span<const ImportResult* const> sources, const MergeOptions& options);

}  // namespace pevro::tools
