// Long-distance codes for places, learnt from the phone-number library's own
// fixed-line descriptions: the code whose fixed-line numbers the library
// places in 广东省深圳市 is the area code of 广东/深圳. Places are keyed by
// their current names (襄阳, not the library's 襄樊).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dataset/region_names.h"

namespace pevro::tools {

// Where fixed-line descriptions come from; a test can hand in its own.
class FixedLineDirectory {
 public:
  virtual ~FixedLineDirectory() = default;
  // The description of valid fixed-line numbers under `code` ("0755"), or ""
  // when the library holds no valid number there or names no place.
  virtual std::string describe(const std::string& code) const = 0;
};

// Every long-distance code worth asking about: 010, 020..029, 0310..0999.
std::vector<std::string> candidate_area_codes();

class AreaCodeTable {
 public:
  // Asks `directory` about every candidate code. A description may list
  // several places ("辽宁省沈阳市、铁岭市、抚顺市"); a code that names a place
  // alone beats one that lists it first, which beats one that lists it later,
  // and among equals the lower code wins.
  static AreaCodeTable build(const FixedLineDirectory& directory,
                             const std::vector<std::string>& codes = candidate_area_codes());

  std::optional<std::string> find(const ShortRegion& region) const;
  std::size_t size() const { return codes_.size(); }
  // Places that more than one code claimed with equal standing.
  std::size_t ambiguous() const { return ambiguous_; }

 private:
  struct Entry {
    std::string code;
    int rank;
  };
  std::map<std::pair<std::string, std::string>, Entry> codes_;
  std::size_t ambiguous_ = 0;
};

}  // namespace pevro::tools
