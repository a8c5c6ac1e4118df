// What a data file's mobile prefixes answer with, counted by segment. A
// segment is the number segment of the segment table; stats counts by the
// three-digit ones (130..199), which every longer segment falls in.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

namespace pevro::tools {

// What the keys of 7-digit mobile prefixes answer with, by segment
// (130..199): a place (a province or city other than "未知"), or a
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
