// Answers many lookups from one read of the data file. The index holds, for
// every key range, the region of the first record in file order that covers
// it, exactly as a fresh scan would find it; keys that no record before the
// first malformed one covers carry the failure that scan would raise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io_failure.h"

namespace pevro {

class ByteStream;

class FirstMatchIndex {
 public:
  static constexpr std::uint32_t kNoRegion = UINT32_MAX;

  // Reads every record up to the end, the first malformed record, or the
  // first read error.
  static FirstMatchIndex build(ByteStream& stream);

  struct Hit {
    std::uint32_t region = kNoRegion;     // index into regions(), or kNoRegion
    const IoFailure* failure = nullptr;  // when not covered and the read failed
  };
  Hit find(std::int32_t key) const;

 private:
  void build_buckets();

 public:

  std::string_view region(std::uint32_t id) const { return regions_[id]; }
  std::size_t region_count() const { return regions_.size(); }
  std::size_t segment_count() const { return starts_.size(); }
  std::size_t record_count() const { return records_read_; }
  const IoFailure* tail_failure() const { return tail_failure_ ? &*tail_failure_ : nullptr; }

 private:
  // Disjoint segments sorted by start: [starts_[i], ends_[i]] -> region_of_[i].
  std::vector<std::int32_t> starts_;
  std::vector<std::int32_t> ends_;
  std::vector<std::uint32_t> region_of_;
  // A coarse table over the key line: bucket b (keys from starts_[0] +
  // (b << bucket_shift_) on) starts its search at the last segment that
  // starts at or before the bucket, so a lookup searches a handful of
  // segments instead of all of them.
  std::vector<std::uint32_t> bucket_first_;
  unsigned bucket_shift_ = 0;
  std::vector<std::string> regions_;
  std::size_t records_read_ = 0;
  std::optional<IoFailure> tail_failure_;
};

}  // namespace pevro
