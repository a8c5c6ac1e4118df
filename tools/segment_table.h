// Which operator holds a number segment, read from a small text table
// (segments.tsv) so that a newly allocated segment is one more line there.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pevro::tools {

class SegmentTable {
 public:
  // Lines "PREFIX<TAB>OPERATOR"; "#" starts a comment; blank lines are fine.
  // PREFIX is 1 to 7 digits; the longest matching prefix wins. Problems are
  // appended to `errors` as "line N: ..." and the line is left out.
  static SegmentTable parse(std::istream& in, std::vector<std::string>& errors);
  static std::optional<SegmentTable> load(const std::string& path, std::vector<std::string>& errors);

  // The operator for a 7-digit prefix, or nothing.
  std::optional<std::string_view> operator_for(int prefix) const;
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string prefix;
    std::string name;
  };
  std::vector<Entry> entries_;  // longest prefix first
};

}  // namespace pevro::tools
