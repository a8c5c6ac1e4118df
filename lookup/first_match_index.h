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

  // A run of keys, start to end inclusive, that all answer with one region:
  // what the records come to once each key belongs to the first record
  // that covers it. Runs do not overlap.
  struct KeyRun {
    std::int32_t start;
    std::int32_t end;
    std::uint32_t region;
  };

  // Reads every record up to the end, the first malformed record, the first
  // whose region text is longer than kMaxRowBytes, or the first read error.
  static FirstMatchIndex build(ByteStream& stream);

  struct Hit {
    std::uint32_t region = kNoRegion;     // index into regions(), or kNoRegion
    const IoFailure* failure = nullptr;  // when not covered and the read failed
  };
  Hit find(std::int32_t key) const {
    // Keys below the table wrap round to large offsets and miss it too.
    const std::uint64_t offset = table_offset(key);
    std::uint32_t region;
    if (offset < table_size_) {
      if (!narrow_table_.empty()) {
        const std::uint16_t entry = narrow_table_[offset];
        region = entry == UINT16_MAX ? kNoRegion : entry;
      } else {
        region = wide_table_[offset];
      }
    } else {
      region = search(key);
    }
    if (region != kNoRegion) return {region, nullptr};
    return {kNoRegion, tail_failure()};
  }
  // Starts loading what find(key) will read. A batch asks this some rows
  // ahead, so that the cache misses of random keys overlap instead of each
  // row waiting for its own.
  //
  // Always inlined: g++ finds a small function that only prefetches free of
  // effects, and drops the calls to it.
  [[gnu::always_inline]] void prefetch(std::int32_t key) const {
    const std::uint64_t offset = table_offset(key);
    if (offset >= table_size_) return;
    if (!narrow_table_.empty()) {
      __builtin_prefetch(narrow_table_.data() + offset);
    } else {
      __builtin_prefetch(wide_table_.data() + offset);
    }
  }

  std::string_view region(std::uint32_t id) const { return regions_[id]; }
  std::size_t region_count() const { return regions_.size(); }
  std::size_t run_count() const { return run_count_; }
  std::size_t record_count() const { return records_read_; }
  const IoFailure* tail_failure() const { return tail_failure_ ? &*tail_failure_ : nullptr; }
  // Where the record that failed to read starts (its first byte that is
  // not blank), when the failure is the record's own rather than a read
  // error's.
  std::optional<std::uint64_t> malformed_record_offset() const { return malformed_record_offset_; }
  // After a read error: where the records read end, right after the last
  // one's text (before its line end), 0 when none was read; the records
  // left unread start on a later line.
  std::optional<std::uint64_t> read_end_offset() const { return read_end_offset_; }
  // How many keys from `first` to `last` find a region.
  std::uint64_t keys_covered(std::int32_t first, std::int32_t last) const;

 private:
  template <typename Entry>
  void fill_table(std::vector<Entry>& table, const std::vector<KeyRun>& runs, Entry none);
  void build_buckets();
  std::uint32_t search(std::int32_t key) const;
  std::uint64_t table_offset(std::int32_t key) const {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(key) - table_first_);
  }

  // Lookups are random, so each should touch as little memory as it can.
  // Where the keys lie close together, as the 7-digit prefixes of real files
  // do, a table holds every key's region and a lookup reads one entry (two
  // bytes while there are fewer than 65,535 regions). Otherwise the key
  // runs, sorted by start, are searched: a coarse bucket table over the
  // key line gives the last run that starts at or before the bucket, so
  // the search covers a handful of runs instead of all of them.
  std::int64_t table_first_ = 0;
  std::uint64_t table_size_ = 0;
  std::vector<std::uint16_t> narrow_table_;  // UINT16_MAX for none
  std::vector<std::uint32_t> wide_table_;    // kNoRegion for none
  std::vector<KeyRun> runs_;                // only when there is no table
  std::vector<std::uint32_t> bucket_first_;
  unsigned bucket_shift_ = 0;
  std::size_t run_count_ = 0;
  std::vector<std::string> regions_;
  std::size_t records_read_ = 0;
  std::optional<IoFailure> tail_failure_;
  std::optional<std::uint64_t> malformed_record_offset_;
  std::optional<std::uint64_t> read_end_offset_;
};

}  // namespace pevro
