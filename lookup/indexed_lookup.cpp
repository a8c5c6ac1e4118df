#include "indexed_lookup.h"

#include <memory>
#include <string>

#include "byte_stream.h"

namespace pevro {

IndexedLookup::IndexedLookup(DataFileSystem& files) {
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

IndexedAnswer IndexedLookup::unloaded_answer() const {
  IndexedAnswer answer;
  if (state_ == State::kMissing) {
    answer.outcome = QueryOutcome::kDataFileMissing;
  } else {
    answer.failure = &*open_failure_;
  }
  return answer;
}

}  // namespace pevro
