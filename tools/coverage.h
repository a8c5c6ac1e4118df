// The keys that earlier records already cover, as disjoint ranges. A record
// only answers for the keys no earlier record covers, since the first
// covering record in file order wins.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

namespace pevro::tools {

class Coverage {
 public:
  struct Overlap {
    std::int64_t covered = 0;      // keys of the new range already covered
    std::int64_t first_low = 0;    // the first such run of keys
    std::int64_t first_high = 0;
    std::uint64_t first_line = 0;  // line of the record that began that run
  };

  // Adds [low, high] (low <= high) for the record on `line`. Calls `fresh`
  // with each run of keys that nothing covered before, in ascending order.
  Overlap add(std::int64_t low, std::int64_t high, std::uint64_t line,
              const std::function<void(std::int64_t, std::int64_t)>& fresh = {});

  std::int64_t covered_keys() const { return covered_; }

 private:
  struct Run {
    std::int64_t high;
    std::uint64_t line;
  };
  std::map<std::int64_t, Run> runs_;  // low -> run; never adjacent or overlapping
  std::int64_t covered_ = 0;
};

// What the keys of 7-digit mobile prefixes answer with, by three-digit
// segment (130..199): a place (a province or city other than "未知"), or a
// card type alone. Keys that answer neither are not counted.
class SegmentCoverage {
 public:
  struct Counts {
    std::int64_t placed = 0;
    std::int64_t card_type_only = 0;
  };

  // The region fields (UTF-8) a record answers with.
  static bool names_a_place(std::string_view province, std::string_view city);
  static bool names_a_card_type(std::string_view card_type);

  // Counts the keys [low, high] (only those that are mobile prefixes) as
  // answered by a record with these fields.
  void add(std::int64_t low, std::int64_t high, bool placed, bool has_card_type);

  // Segment (130..199) -> counts; segments without a counted key are absent.
  const std::map<int, Counts>& by_segment() const { return segments_; }
  const Counts& total() const { return total_; }

 private:
  std::map<int, Counts> segments_;
  Counts total_;
};

}  // namespace pevro::tools
