#include "first_match_index.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <span>

#include "byte_stream.h"
#include "byte_words.h"
#include "input_limits.h"
#include "io_failure.h"
#include "range_reader.h"

namespace pevro {
namespace {

using Range = FirstMatchIndex::KeyRun;

constexpr std::uint16_t kNarrowNone = UINT16_MAX;
// Tables up to 24 MiB: enough for every 7-digit key from 1,000,000 to
// 9,999,999 at two bytes each.
constexpr std::uint64_t kMaxTableBytes = 24u << 20;
// Real files have a record every one or two keys; a table is used while
// there are at most this many keys per run on average.
constexpr std::uint64_t kKeysPerRunForTable = 64;
// Below this span a table is always small enough.
constexpr std::uint64_t kSmallSpan = 1 << 16;

// Region texts are short (twenty to forty bytes) and every record's text is
// looked up once, so the hash reads eight bytes at a time.
std::uint64_t text_hash(std::string_view text) {
  std::uint64_t h = text.size() * 0x9E3779B97F4A7C15u;
  const auto mix = [&](std::uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9u;
    h ^= h >> 29;
  };
  const char* p = text.data();
  const char* const end = p + text.size();
  if (text.size() >= 8) {
    for (; end - p > 8; p += 8) mix(byte_words::load(p));
    mix(byte_words::load(end - 8));  // the last eight bytes, overlapping the word before
  } else {
    std::uint64_t word = 0;
    for (; p < end; ++p) word = word << 8 | static_cast<unsigned char>(*p);
    mix(word);
  }
  return h ^ (h >> 32);
}

// Gives each distinct region text its number, in order of first sight.
class RegionNumbers {
 public:
  explicit RegionNumbers(std::vector<std::string>& regions) : regions_(regions), slots_(1024, kEmpty) {}

  std::uint32_t number_of(std::string_view text) {
    const std::uint64_t h = text_hash(text);
    std::size_t i = static_cast<std::size_t>(h) & (slots_.size() - 1);
    for (; slots_[i] != kEmpty; i = (i + 1) & (slots_.size() - 1)) {
      const std::uint32_t id = slots_[i];
      if (hashes_[id] == h && regions_[id] == text) return id;
    }
    const auto id = static_cast<std::uint32_t>(regions_.size());
    regions_.emplace_back(text);
    hashes_.push_back(h);
    slots_[i] = id;
    if (2 * regions_.size() > slots_.size()) grow();
    return id;
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;

  void grow() {
    slots_.assign(slots_.size() * 2, kEmpty);
    for (std::uint32_t id = 0; id < hashes_.size(); ++id) {
      std::size_t i = static_cast<std::size_t>(hashes_[id]) & (slots_.size() - 1);
      while (slots_[i] != kEmpty) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = id;
    }
  }

  std::vector<std::string>& regions_;
  std::vector<std::uint64_t> hashes_;  // by region number
  std::vector<std::uint32_t> slots_;   // open addressing, at most half full
};

// Data files are normally sorted and disjoint; then the records are the
// runs as they stand and no sweep is needed.
bool sorted_and_disjoint(const std::vector<Range>& ranges) {
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].start <= ranges[i - 1].end) return false;
  }
  return true;
}

// Paints the key line so that every point belongs to the earliest record in
// file order that covers it: a sweep over the range boundaries with a heap of
// the records open at each point, ordered by file position.
std::vector<Range> first_match_runs(const std::vector<Range>& ranges) {
  std::vector<std::uint32_t> by_low(ranges.size());
  for (std::uint32_t i = 0; i < by_low.size(); ++i) by_low[i] = i;
  std::stable_sort(by_low.begin(), by_low.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return ranges[a].start < ranges[b].start; });

  std::vector<std::int64_t> bounds;
  bounds.reserve(ranges.size() * 2);
  for (const Range& r : ranges) {
    bounds.push_back(r.start);
    bounds.push_back(static_cast<std::int64_t>(r.end) + 1);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

  std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> open;
  std::vector<Range> runs;
  std::size_t next = 0;
  for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
    const std::int64_t point = bounds[b];
    while (next < by_low.size() && ranges[by_low[next]].start == point) open.push(by_low[next++]);
    while (!open.empty() && ranges[open.top()].end < point) open.pop();
    if (open.empty()) continue;
    const Range& winner = ranges[open.top()];
    const auto start = static_cast<std::int32_t>(point);
    const auto end = static_cast<std::int32_t>(bounds[b + 1] - 1);
    if (!runs.empty() && runs.back().region == winner.region &&
        static_cast<std::int64_t>(runs.back().end) + 1 == point) {
      runs.back().end = end;
    } else {
      runs.push_back({start, end, winner.region});
    }
  }
  return runs;
}

}  // namespace

FirstMatchIndex FirstMatchIndex::build(ByteStream& stream) {
  FirstMatchIndex index;
  std::vector<Range> ranges;
  // Room for the records of the largest real files, reserved as soon as the
  // first block shows a file of many records: a page costs nothing until it
  // is written, while growing step by step copies every range again and
  // faults in fresh pages each time. A small file (a test's, a fuzz
  // input) is spared the twelve megabytes, which a sanitizer's allocator
  // does not hand out for free.
  constexpr std::size_t kReserveFrom = 256;
  bool reserved = false;
  RegionNumbers region_numbers(index.regions_);
  const auto add = [&](std::int32_t low, std::int32_t high, std::string_view region) {
    ++index.records_read_;
    if (low > high) return;
    ranges.push_back({low, high, region_numbers.number_of(region)});
  };

  std::vector<PlainRecord> plain;
  RangeRecord record;
  RangeReader reader(stream);
  std::uint64_t read_end = 0;  // right after the last record added
  try {
    for (;;) {
      plain.clear();
      reader.read_plain_records(plain);
      if (!reserved && plain.size() >= kReserveFrom) {
        ranges.reserve(1 << 20);
        reserved = true;
      }
      for (const PlainRecord& r : plain) add(r.low, r.high, r.region);
      if (!plain.empty()) {
        read_end = reader.offset();
        continue;
      }
      // A record the fast reading leaves to the full rules, or the end.
      if (reader.at_end_of_records()) break;
      // A region text longer than any real one stops the index as a read
      // failure would: the rest of the file is never held in memory.
      const std::uint64_t record_start = reader.offset();
      reader.read_record(record, kMaxRowBytes);
      if (record.failure != 0) {
        index.tail_failure_ = IoFailure(record.failure);
        index.malformed_record_offset_ = record_start;
        break;
      }
      add(record.low, record.high, record.region);
      read_end = reader.offset();
    }
  } catch (const IoFailure& failure) {
    index.tail_failure_ = failure;
    index.read_end_offset_ = read_end;
  }

  std::vector<KeyRun> runs = sorted_and_disjoint(ranges) ? std::move(ranges) : first_match_runs(ranges);
  ranges = {};
  index.run_count_ = runs.size();
  if (runs.empty()) return index;

  const std::int64_t first = runs.front().start;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(runs.back().end) - first) + 1;
  const bool narrow = index.regions_.size() < kNarrowNone;
  const std::uint64_t table_bytes = span * (narrow ? sizeof(std::uint16_t) : sizeof(std::uint32_t));
  // A table pays when the keys lie close together; a few records spread far
  // apart would make it large for nothing.
  if (table_bytes <= kMaxTableBytes && span <= kKeysPerRunForTable * runs.size() + kSmallSpan) {
    index.table_first_ = first;
    index.table_size_ = span;
    if (narrow) {
      index.fill_table(index.narrow_table_, runs, kNarrowNone);
    } else {
      index.fill_table(index.wide_table_, runs, kNoRegion);
    }
  } else {
    index.runs_ = std::move(runs);
    index.build_buckets();
  }
  return index;
}

template <typename Entry>
void FirstMatchIndex::fill_table(std::vector<Entry>& table, const std::vector<KeyRun>& runs, Entry none) {
  table.assign(table_size_, none);
  for (const KeyRun& s : runs) {
    const auto from = static_cast<std::size_t>(s.start - table_first_);
    const auto to = static_cast<std::size_t>(s.end - table_first_);
    std::fill(table.begin() + static_cast<std::ptrdiff_t>(from), table.begin() + static_cast<std::ptrdiff_t>(to) + 1,
              static_cast<Entry>(s.region));
  }
}

void FirstMatchIndex::build_buckets() {
  const std::int64_t first = runs_.front().start;
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(runs_.back().end) - first);
  // About two buckets per run.
  bucket_shift_ = 0;
  while ((span >> bucket_shift_) > 2 * runs_.size()) ++bucket_shift_;
  const std::size_t buckets = static_cast<std::size_t>(span >> bucket_shift_) + 1;
  bucket_first_.resize(buckets + 1);
  std::size_t run = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::int64_t bucket_start = first + (static_cast<std::int64_t>(b) << bucket_shift_);
    while (run + 1 < runs_.size() && runs_[run + 1].start <= bucket_start) ++run;
    bucket_first_[b] = static_cast<std::uint32_t>(run);
  }
  bucket_first_[buckets] = static_cast<std::uint32_t>(runs_.size() - 1);
}

namespace {

// How many entries of a table are not `none`. Four two-byte entries a word:
// a lane that is none is zero once inverted, and the zero lanes' high bits
// are set exactly, with no carry between lanes; shifted to the lanes' low
// bits, they are summed by a multiply (baseline x86-64 has no popcount).
std::uint64_t entries_set(std::span<const std::uint16_t> entries) {
  constexpr std::uint64_t kLow15 = 0x7FFF7FFF7FFF7FFFu;
  constexpr std::uint64_t kLaneOnes = 0x0001000100010001u;
  std::uint64_t none = 0;
  std::size_t i = 0;
  for (; i + 4 <= entries.size(); i += 4) {
    std::uint64_t word;
    std::memcpy(&word, entries.data() + i, 8);
    const std::uint64_t x = ~word;
    const std::uint64_t zero_lanes = ~(((x & kLow15) + kLow15) | x | kLow15);
    none += ((zero_lanes >> 15) * kLaneOnes) >> 48;
  }
  for (; i < entries.size(); ++i) none += entries[i] == kNarrowNone;
  return entries.size() - none;
}

std::uint64_t entries_set(std::span<const std::uint32_t> entries) {
  return static_cast<std::uint64_t>(
      std::count_if(entries.begin(), entries.end(), [](std::uint32_t e) { return e != FirstMatchIndex::kNoRegion; }));
}

}  // namespace

std::uint64_t FirstMatchIndex::keys_covered(std::int32_t first, std::int32_t last) const {
  if (!runs_.empty()) {
    std::uint64_t covered = 0;
    for (const KeyRun& run : runs_) {
      const std::int64_t from = std::max(run.start, first);
      const std::int64_t to = std::min(run.end, last);
      if (from <= to) covered += static_cast<std::uint64_t>(to - from + 1);
    }
    return covered;
  }
  const std::int64_t from = std::max<std::int64_t>(first, table_first_);
  const std::int64_t to = std::min<std::int64_t>(last, table_first_ + static_cast<std::int64_t>(table_size_) - 1);
  if (from > to) return 0;
  const auto offset = static_cast<std::size_t>(from - table_first_);
  const auto count = static_cast<std::size_t>(to - from + 1);
  if (!narrow_table_.empty()) return entries_set(std::span<const std::uint16_t>(narrow_table_).subspan(offset, count));
  return entries_set(std::span<const std::uint32_t>(wide_table_).subspan(offset, count));
}

std::uint32_t FirstMatchIndex::search(std::int32_t key) const {
  if (runs_.empty() || key < runs_.front().start || key > runs_.back().end) return kNoRegion;
  // The bucket bounds the search: the answer lies between the last run
  // starting at or before this bucket and the one before the next bucket.
  const auto offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(key) - runs_.front().start);
  const std::size_t bucket = static_cast<std::size_t>(offset >> bucket_shift_);
  const KeyRun* base = runs_.data() + bucket_first_[bucket];
  std::size_t n = bucket_first_[bucket + 1] - bucket_first_[bucket] + 1;
  // Branch-light search for the last run starting at or before `key`.
  while (n > 1) {
    const std::size_t half = n / 2;
    base = base[half].start <= key ? base + half : base;
    n -= half;
  }
  return key <= base->end ? base->region : kNoRegion;
}

}  // namespace pevro
