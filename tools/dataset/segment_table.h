// Which card type a number segment has, read from a small text table
// (segments.tsv) so that a newly allocated segment is one more line there.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"

namespace pevro::tools {

struct Segment {
  std::string_view card_type;
  // False for blocks whose numbers have no home city (satellite phones):
  // their records name no place even where the place data gives one.
  bool has_place = true;
};

class SegmentTable {
 public:
  // Lines "PREFIX<TAB>CARD TYPE" or "PREFIX<TAB>CARD TYPE<TAB>noplace"; "#"
  // starts a comment; blank lines are fine. PREFIX is 1 to 7 digits; the
  // longest matching prefix wins. A line that breaks these rules is left
  // out, and `bad_lines` gets why, with its line.
  static SegmentTable parse(std::istream& in, std::vector<Failure>& bad_lines);

  // The segment a 7-digit prefix belongs to, or nothing.
  std::optional<Segment> find(int prefix) const;
  // The card type for a 7-digit prefix, or nothing.
  std::optional<std::string_view> operator_for(int prefix) const;
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string prefix;
    std::string name;
    bool has_place;
  };
  // The 7-digit keys each entry wins, as disjoint ranges in ascending order,
  // so that asking for every mobile prefix is a binary search each.
  struct KeyRange {
    int low;
    int high;
    std::size_t entry;
  };
  void index_keys();
  const Entry* entry_for(int prefix) const;

  std::vector<Entry> entries_;  // longest prefix first
  std::vector<KeyRange> key_ranges_;
};

}  // namespace pevro::tools
