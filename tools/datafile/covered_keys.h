// The keys that earlier records already cover, as disjoint ranges. A record
// only answers for the keys no earlier record covers, since the first
// covering record in file order wins.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace pevro::tools {

class CoveredKeys {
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

  // Keys covered so far.
  std::int64_t count() const { return covered_; }

 private:
  struct Run {
    std::int64_t high;
    std::uint64_t line;
  };
  std::map<std::int64_t, Run> runs_;  // low -> run; never adjacent or overlapping
  std::int64_t covered_ = 0;
};

}  // namespace pevro::tools
