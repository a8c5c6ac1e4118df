#include "first_match_index.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

#include "byte_stream.h"
#include "io_failure.h"
#include "range_reader.h"

namespace pevro {
namespace {

struct Range {
  std::int32_t low;
  std::int32_t high;
  std::uint32_t region;
};

struct StringViewHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Data files are normally sorted and disjoint; then the records are the
// segments as they stand and no sweep is needed.
bool sorted_and_disjoint(const std::vector<Range>& ranges) {
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].low <= ranges[i - 1].high) return false;
  }
  return true;
}

// Paints the key line so that every point belongs to the earliest record in
// file order that covers it: a sweep over the range boundaries with a heap of
// the records open at each point, ordered by file position.
std::vector<Range> first_match_segments(const std::vector<Range>& ranges) {
  std::vector<std::uint32_t> by_low(ranges.size());
  for (std::uint32_t i = 0; i < by_low.size(); ++i) by_low[i] = i;
  std::stable_sort(by_low.begin(), by_low.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return ranges[a].low < ranges[b].low; });

  std::vector<std::int64_t> bounds;
  bounds.reserve(ranges.size() * 2);
  for (const Range& r : ranges) {
    bounds.push_back(r.low);
    bounds.push_back(static_cast<std::int64_t>(r.high) + 1);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

  std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> open;
  std::vector<Range> segments;
  std::size_t next = 0;
  for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
    const std::int64_t point = bounds[b];
    while (next < by_low.size() && ranges[by_low[next]].low == point) open.push(by_low[next++]);
    while (!open.empty() && ranges[open.top()].high < point) open.pop();
    if (open.empty()) continue;
    const Range& winner = ranges[open.top()];
    const auto start = static_cast<std::int32_t>(point);
    const auto end = static_cast<std::int32_t>(bounds[b + 1] - 1);
    if (!segments.empty() && segments.back().region == winner.region &&
        static_cast<std::int64_t>(segments.back().high) + 1 == point) {
      segments.back().high = end;
    } else {
      segments.push_back({start, end, winner.region});
    }
  }
  return segments;
}

}  // namespace

FirstMatchIndex FirstMatchIndex::build(ByteStream& stream) {
  FirstMatchIndex index;
  std::vector<Range> ranges;
  std::unordered_map<std::string, std::uint32_t, StringViewHash, std::equal_to<>> region_ids;
  RangeRecord record;
  RangeReader reader(stream);
  try {
    while (!reader.at_end_of_records()) {
      reader.read_record(record);
      if (record.failure != 0) {
        index.tail_failure_ = IoFailure(record.failure);
        break;
      }
      ++index.records_read_;
      if (record.low > record.high) continue;
      auto it = region_ids.find(std::string_view(record.region));
      if (it == region_ids.end()) {
        it = region_ids.emplace(record.region, static_cast<std::uint32_t>(index.regions_.size())).first;
        index.regions_.push_back(record.region);
      }
      ranges.push_back({record.low, record.high, it->second});
    }
  } catch (const IoFailure& failure) {
    index.tail_failure_ = failure;
  }

  std::vector<Range> segments = sorted_and_disjoint(ranges) ? std::move(ranges) : first_match_segments(ranges);
  index.starts_.reserve(segments.size());
  index.ends_.reserve(segments.size());
  index.region_of_.reserve(segments.size());
  for (const Range& s : segments) {
    index.starts_.push_back(s.low);
    index.ends_.push_back(s.high);
    index.region_of_.push_back(s.region);
  }
  index.build_buckets();
  return index;
}

void FirstMatchIndex::build_buckets() {
  bucket_first_.clear();
  if (starts_.empty()) return;
  const std::int64_t first = starts_.front();
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(ends_.back()) - first);
  // About two buckets per segment.
  bucket_shift_ = 0;
  while ((span >> bucket_shift_) > 2 * starts_.size()) ++bucket_shift_;
  const std::size_t buckets = static_cast<std::size_t>(span >> bucket_shift_) + 1;
  bucket_first_.resize(buckets + 1);
  std::size_t segment = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::int64_t bucket_start = first + (static_cast<std::int64_t>(b) << bucket_shift_);
    while (segment + 1 < starts_.size() && starts_[segment + 1] <= bucket_start) ++segment;
    bucket_first_[b] = static_cast<std::uint32_t>(segment);
  }
  bucket_first_[buckets] = static_cast<std::uint32_t>(starts_.size() - 1);
}

FirstMatchIndex::Hit FirstMatchIndex::find(std::int32_t key) const {
  if (starts_.empty() || key < starts_.front() || key > ends_.back()) return {kNoRegion, tail_failure()};
  // The bucket bounds the search: the answer lies between the last segment
  // starting at or before this bucket and the one before the next bucket.
  const auto offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(key) - starts_.front());
  const std::size_t bucket = static_cast<std::size_t>(offset >> bucket_shift_);
  const std::int32_t* base = starts_.data() + bucket_first_[bucket];
  std::size_t n = bucket_first_[bucket + 1] - bucket_first_[bucket] + 1;
  // Branch-light search for the last segment starting at or before `key`.
  while (n > 1) {
    const std::size_t half = n / 2;
    base = base[half] <= key ? base + half : base;
    n -= half;
  }
  const std::size_t i = static_cast<std::size_t>(base - starts_.data());
  if (key <= ends_[i]) return {region_of_[i], nullptr};
  return {kNoRegion, tail_failure()};
}

}  // namespace pevro
