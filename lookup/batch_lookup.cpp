#include "batch_lookup.h"

#include <memory>
#include <string>

#include "byte_stream.h"

namespace pevro {

BatchLookup::BatchLookup(DataFileSystem& files) {
  const std::optional<std::string> path = files.find_data_file();
  if (!path) return;
  std::unique_ptr<ByteSource> source;
  try {
    source = files.open(*path);
  } catch (const IoFailure& failure) {
    state_ = State::kOpenFailed;
    open_failure_ = failure;
    return;
  }
  ByteStream stream(*source);
  index_ = FirstMatchIndex::build(stream);
  state_ = State::kLoaded;
  try {
    source->close();
  } catch (const IoFailure&) {
    // Everything was read; a read-only descriptor that fails to close loses nothing.
  }
}

BatchAnswer BatchLookup::answer(std::string_view input) const {
  BatchAnswer answer;
  const TypedNumber number = read_typed_number(input);
  if (!number.accepted) return answer;
  switch (state_) {
    case State::kMissing:
      answer.outcome = QueryOutcome::kDataFileMissing;
      return answer;
    case State::kOpenFailed:
      answer.failure = &*open_failure_;
      return answer;
    case State::kLoaded:
      break;
  }
  const FirstMatchIndex::Hit hit = index_.find(number.key);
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

}  // namespace pevro
