// The prefixes imported rows have claimed so far, as disjoint runs, each
// with the region and line of the row that claimed it. Rows come in line
// order, so the first row to give a prefix holds it; ranges are never
// expanded into single prefixes, so one row of 1000000..9999999 costs one run.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "datafile/range_writer.h"

namespace pevro::tools {

// One usable row: its prefixes and the index of its region text.
struct TableRow {
  std::int32_t low;
  std::int32_t high;
  std::uint32_t region;
  std::uint64_t line;
};

class Claims {
 public:
  struct Conflict {
    std::int32_t prefix;
    std::uint64_t line;
  };

  // The first prefix of the row that an earlier row holds with another
  // region, if any; otherwise claims the row's free prefixes.
  std::optional<Conflict> claim(const TableRow& row);

  // The runs in prefix order, neighbours of one region joined.
  std::vector<RangeLine> ranges() const;

 private:
  struct Run {
    std::int32_t high;
    std::uint32_t region;
    std::uint64_t line;
  };
  std::map<std::int32_t, Run> runs_;
};

}  // namespace pevro::tools
