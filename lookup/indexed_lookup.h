// The data file as the programs' batches see it: found, read once into a
// pevro::Database, then asked many times, each query answered as the
// window's query would answer it, or as the library answers a number as
// written. What the library does not say is kept here: that the file is
// missing or does not open (the window's "数据文件丢失" and its error box),
// and the window's own rule for typed numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "data_file_system.h"
#include "database_state.h"
#include "first_match_index.h"
#include "io_failure.h"
#include "number_query.h"
#include "pevro/pevro.h"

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

  // A typed number, by the window's rule.
  IndexedAnswer answer(std::string_view input) const {
    const TypedNumber number = read_typed_number(input);
    return number.accepted ? answer_key(number.key) : IndexedAnswer{};
  }
  // The answer for a typed number that read_typed_number accepted with `key`.
  IndexedAnswer answer_key(std::int32_t key) const {
    if (!state_) return unloaded_answer();
    return answer_of(state_->code_of_key(key));
  }
  // A number as written, by the library (Database::code); `refusal` says
  // why one was rejected.
  IndexedAnswer answer_written(std::string_view text, std::string_view& refusal) const;
  // See FirstMatchIndex::prefetch (and why it is always inlined).
  [[gnu::always_inline]] void prefetch(std::int32_t key) const { index_->prefetch(key); }

  // The database, when the file was found and opened.
  const Database* database() const { return database_.get(); }
  // Its index, or an empty one.
  const FirstMatchIndex& index() const { return *index_; }
  // Each region's found answer, by region number: its fields as printed.
  std::span<const Answer> places() const;

 private:
  enum class State { kLoaded, kMissing, kOpenFailed };
  IndexedAnswer unloaded_answer() const;
  IndexedAnswer answer_of(AnswerCode code) const {
    IndexedAnswer answer;
    if (code < state_->places) {
      answer.outcome = QueryOutcome::kFound;
      answer.region = code;
    } else if (code == state_->not_found_code()) {
      answer.outcome = QueryOutcome::kNotFound;
    } else if (code == state_->data_error_code()) {
      answer.failure = state_->index.tail_failure();
    }
    return answer;
  }

  State state_kind_ = State::kMissing;
  std::optional<IoFailure> open_failure_;
  std::shared_ptr<const Database> database_;
  const detail::DatabaseState* state_ = nullptr;
  const FirstMatchIndex* index_;
};

}  // namespace pevro
