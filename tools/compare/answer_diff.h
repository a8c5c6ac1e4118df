// What changed between two data sets, prefix by prefix, as queries see it:
// a prefix no range covers answers 未知 four times, as one that a range of
// 未知 covers does. A prefix changes in one or more kinds; the changes come
// as ranges over which both answers stay the same, and counted by kind, by
// province and by segment.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "import/import_result.h"

namespace pevro::tools {

enum ChangeKind : unsigned {
  kGained = 1,            // a place (province or city) where there was none
  kLost = 2,              // no place where there was one
  kMoved = 4,             // another province or city
  kAreaCodeChanged = 8,   // another area code, at a place in both
  kCardTypeChanged = 16,  // another card type (未知 included)
};

inline constexpr std::uint32_t kUncovered = std::numeric_limits<std::uint32_t>::max();

struct ChangeRange {
  std::int32_t low;
  std::int32_t high;
  std::uint32_t old_region;  // into the old set's regions, or kUncovered
  std::uint32_t new_region;  // into the new set's regions, or kUncovered
  unsigned kinds;            // ChangeKind bits
};

struct ChangeCounts {
  std::int64_t prefixes = 0;  // prefixes with any change, each once
  std::int64_t gained = 0;
  std::int64_t lost = 0;
  std::int64_t moved = 0;
  std::int64_t area_code = 0;
  std::int64_t card_type = 0;
  void add(unsigned kinds, std::int64_t count);
};

struct AnswerDiff {
  std::vector<ChangeRange> changes;  // in key order
  ChangeCounts total;
  // By the province of the new answer, or of the old one where the new has
  // none ("未知" where neither has one).
  std::map<std::string, ChangeCounts> by_province;
  // By segment: the first three digits of the prefix (130..199 for mobile
  // numbers).
  std::map<int, ChangeCounts> by_segment;
  bool equal() const { return changes.empty(); }
};

// Both sets sorted and disjoint, with UTF-8 texts of four fields.
AnswerDiff diff_answers(const ImportResult& old_set, const ImportResult& new_set);

}  // namespace pevro::tools
