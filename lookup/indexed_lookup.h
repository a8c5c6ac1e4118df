// The data file as a batch sees it: found and read once into a
// FirstMatchIndex, then asked many times, each query answered as the window's
// query would answer it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "data_file_system.h"
#include "first_match_index.h"
#include "io_failure.h"
#include "number_query.h"

namespace pevro {

// One query's answer. Where the window's query would throw, `failure` is set
// and `outcome` means nothing; otherwise `outcome` is what the window's query
// returns.
struct IndexedAnswer {
  QueryOutcome outcome = QueryOutcome::kRejected;
  std::uint32_t region = FirstMatchIndex::kNoRegion;  // the record's region, for kFound
  const IoFailure* failure = nullptr;                 // owned by the IndexedLookup

  bool failed() const { return failure != nullptr; }
};

// A missing file or a failed open is remembered and answered per query,
// after the input check, as the window would.
class IndexedLookup {
 public:
  explicit IndexedLookup(DataFileSystem& files);
  IndexedAnswer answer(std::string_view input) const {
    const TypedNumber number = read_typed_number(input);
    return number.accepted ? answer_key(number.key) : IndexedAnswer{};
  }
  // The answer for a typed number that read_typed_number accepted with `key`.
  IndexedAnswer answer_key(std::int32_t key) const {
    if (state_ != State::kLoaded) return unloaded_answer();
    const FirstMatchIndex::Hit hit = index_.find(key);
    IndexedAnswer answer;
    if (hit.region != FirstMatchIndex::kNoRegion) {
      answer.outcome = QueryOutcome::kFound;
      answer.region = hit.region;
    } else if (hit.failure) {
      answer.failure = hit.failure;
    } else {
      answer.outcome = QueryOutcome::kNotFound;
    }
    return answer;
  }
  // See FirstMatchIndex::prefetch (and why it is always inlined).
  [[gnu::always_inline]] void prefetch(std::int32_t key) const { index_.prefetch(key); }
  const FirstMatchIndex& index() const { return index_; }

 private:
  enum class State { kLoaded, kMissing, kOpenFailed };
  IndexedAnswer unloaded_answer() const;

  State state_ = State::kMissing;
  std::optional<IoFailure> open_failure_;
  FirstMatchIndex index_;
};

}  // namespace pevro
