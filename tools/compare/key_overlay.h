// Two data sets laid over each other on the key line: the pieces where the
// pair of ranges covering a key stays the same, in key order. merge and
// diff walk their inputs this way, so neither ever expands a range into
// its prefixes: a range over every key is one piece.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "datafile/range_writer.h"

namespace pevro::tools {

inline constexpr std::size_t kNoRange = std::numeric_limits<std::size_t>::max();

// Calls piece(low, high, a, b) for every piece of keys that `a_ranges` or
// `b_ranges` covers, where a and b are the indexes of the ranges covering
// it (kNoRange where one does not). Both lists must be sorted and disjoint.
template <class RangeA, class RangeB, class Piece>
void overlay_keys(const std::vector<RangeA>& a_ranges, const std::vector<RangeB>& b_ranges, Piece&& piece) {
  constexpr std::int64_t kBeyond = std::numeric_limits<std::int64_t>::max();
  std::size_t a = 0;
  std::size_t b = 0;
  std::int64_t next = std::numeric_limits<std::int64_t>::min();  // first key not yet given out
  while (a < a_ranges.size() || b < b_ranges.size()) {
    const std::int64_t a_low = a < a_ranges.size() ? std::max<std::int64_t>(a_ranges[a].low, next) : kBeyond;
    const std::int64_t b_low = b < b_ranges.size() ? std::max<std::int64_t>(b_ranges[b].low, next) : kBeyond;
    const std::int64_t low = std::min(a_low, b_low);
    const bool in_a = a_low == low;
    const bool in_b = b_low == low;
    std::int64_t high = kBeyond;
    // A piece ends where a covering range ends or where the other list's
    // next range begins.
    if (in_a) high = std::min<std::int64_t>(high, a_ranges[a].high);
    if (in_b) high = std::min<std::int64_t>(high, b_ranges[b].high);
    if (!in_a && a < a_ranges.size()) high = std::min(high, a_low - 1);
    if (!in_b && b < b_ranges.size()) high = std::min(high, b_low - 1);
    piece(static_cast<std::int32_t>(low), static_cast<std::int32_t>(high), in_a ? a : kNoRange, in_b ? b : kNoRange);
    next = high + 1;
    if (a < a_ranges.size() && a_ranges[a].high < next) ++a;
    if (b < b_ranges.size() && b_ranges[b].high < next) ++b;
  }
}

}  // namespace pevro::tools
