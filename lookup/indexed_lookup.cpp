#include "indexed_lookup.h"

#include <memory>
#include <string>

#include "number_normalizer.h"

namespace pevro {

IndexedLookup::IndexedLookup(DataFileSystem& files) {
  static const FirstMatchIndex kNoIndex;
  index_ = &kNoIndex;
  const std::optional<std::string> path = files.find_data_file();
  if (!path) return;
  std::unique_ptr<ByteSource> source;
  try {
    source = files.open(*path);
  } catch (const IoFailure& failure) {
    state_kind_ = State::kOpenFailed;
    open_failure_ = failure;
    return;
  }
  database_ = detail::DatabaseAccess::make(std::make_unique<const detail::DatabaseState>(*source, *path));
  state_ = &detail::DatabaseAccess::state(*database_);
  index_ = &state_->index;
  state_kind_ = State::kLoaded;
  try {
    source->close();
  } catch (const IoFailure&) {
    // Everything was read; a read-only descriptor that fails to close loses nothing.
  }
}

IndexedAnswer IndexedLookup::answer_written(std::string_view text, std::string_view& refusal) const {
  if (!database_) {
    // Without data, a number is still read first, and refused as it would be.
    const NormalizedNumber number = normalize_written_number(text);
    if (!number.ok) {
      refusal = refusal_text(number.refusal);
      return IndexedAnswer{};
    }
    return unloaded_answer();
  }
  const AnswerCode code = database_->code(text);
  const IndexedAnswer answer = answer_of(code);
  if (!answer.failed() && answer.outcome == QueryOutcome::kRejected) refusal = database_->answers()[code].reason;
  return answer;
}

std::span<const Answer> IndexedLookup::places() const {
  if (!database_) return {};
  return database_->answers().first(state_->places);
}

IndexedAnswer IndexedLookup::unloaded_answer() const {
  IndexedAnswer answer;
  if (state_kind_ == State::kMissing) {
    answer.outcome = QueryOutcome::kDataFileMissing;
  } else {
    answer.failure = &*open_failure_;
  }
  return answer;
}

}  // namespace pevro
