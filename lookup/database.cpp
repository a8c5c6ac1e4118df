// The public Database: opening a file, and the lookups, one at a time and
// in batches.
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "data_file.h"
#include "database_state.h"
#include "io_failure.h"
#include "pevro/pevro.h"
#include "pevro_version.h"

namespace pevro {
namespace {

using detail::DatabaseState;

// Why `path` did not open. A folder, FIFO or device in the file's place is
// refused as a missing file is, but named for what it is: "File not found"
// of a folder that is there would send its reader looking for the wrong thing.
std::string open_failure_text(const std::filesystem::path& path, const IoFailure& failure) {
  struct stat st;
  if (failure.code() == io_code::kFileNotFound && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return "it is " + std::string(file_kind(st.st_mode)) + ", not a regular file.";
  }
  return error_display_text(failure.what());
}

void check_sizes(std::size_t in, std::size_t out) {
  if (in != out) {
    throw std::invalid_argument("pevro::Database: " + std::to_string(in) + " numbers in, room for " +
                                std::to_string(out) + " answers");
  }
}

// A batch a group at a time: first each number is read and its index
// entry asked for, then the group is answered, by which time most entries
// have arrived from memory instead of each number waiting for its own.
template <typename In, typename Write>
void answer_in_groups(const DatabaseState& state, std::span<const In> in, Write write) {
  constexpr std::size_t kGroup = 16;
  std::int64_t read[kGroup];
  for (std::size_t base = 0; base < in.size(); base += kGroup) {
    const std::size_t n = std::min(kGroup, in.size() - base);
    for (std::size_t i = 0; i < n; ++i) {
      read[i] = state.key_or_code(in[base + i]);
      if (read[i] >= 0) state.index.prefetch(static_cast<std::int32_t>(read[i]));
    }
    for (std::size_t i = 0; i < n; ++i) write(base + i, state.code_of(read[i]));
  }
}

}  // namespace

std::string_view version() noexcept { return kVersion; }

std::string_view outcome_name(Outcome outcome) noexcept {
  switch (outcome) {
    case Outcome::found: return "found";
    case Outcome::not_found: return "not_found";
    case Outcome::rejected: return "rejected";
    case Outcome::data_error: return "data_error";
  }
  return "data_error";
}

Database::Database(std::unique_ptr<const detail::DatabaseState> state) : state_(std::move(state)) {}
Database::~Database() = default;

std::shared_ptr<const Database> Database::open(const std::filesystem::path& path) {
  std::unique_ptr<ByteSource> source;
  try {
    source = open_data_file(path.string());
  } catch (const IoFailure& failure) {
    throw Error("cannot open the data file " + path.string() + ": " + open_failure_text(path, failure));
  }
  auto state = std::make_unique<const DatabaseState>(*source, path);
  // A read error leaves records unread that no later look at the file would
  // bring back: unlike a malformed record, the file as a whole is not there.
  if (state->index.tail_failure() && !state->index.malformed_record_offset()) {
    const std::uint64_t line = state->info.problem_line;
    throw Error("the data file " + path.string() + " cannot be read" +
                (line != 0 ? " from line " + std::to_string(line) : std::string()) + ": " +
                error_display_text(state->index.tail_failure()->what()));
  }
  try {
    source->close();
  } catch (const IoFailure&) {
    // Everything was read; a read-only descriptor that fails to close loses nothing.
  }
  return detail::DatabaseAccess::make(std::move(state));
}

std::shared_ptr<const Database> Database::open_default() { return open(find_data_file(SearchOrder::library)); }

Answer Database::lookup(std::string_view written) const noexcept {
  return state_->answers[state_->code_of(state_->key_or_code(written))];
}

Answer Database::lookup(std::int64_t number) const noexcept {
  return state_->answers[state_->code_of(state_->key_or_code(number))];
}

void Database::lookup(std::span<const std::string_view> in, std::span<Answer> out) const {
  check_sizes(in.size(), out.size());
  const Answer* const answers = state_->answers.data();
  answer_in_groups(*state_, in, [&](std::size_t i, AnswerCode code) { out[i] = answers[code]; });
}

void Database::lookup(std::span<const std::int64_t> in, std::span<Answer> out) const {
  check_sizes(in.size(), out.size());
  const Answer* const answers = state_->answers.data();
  answer_in_groups(*state_, in, [&](std::size_t i, AnswerCode code) { out[i] = answers[code]; });
}

AnswerCode Database::code(std::string_view written) const noexcept {
  return state_->code_of(state_->key_or_code(written));
}

AnswerCode Database::code(std::int64_t number) const noexcept { return state_->code_of(state_->key_or_code(number)); }

void Database::lookup_codes(std::span<const std::string_view> in, std::span<AnswerCode> out) const {
  check_sizes(in.size(), out.size());
  answer_in_groups(*state_, in, [&](std::size_t i, AnswerCode code) { out[i] = code; });
}

void Database::lookup_codes(std::span<const std::int64_t> in, std::span<AnswerCode> out) const {
  check_sizes(in.size(), out.size());
  answer_in_groups(*state_, in, [&](std::size_t i, AnswerCode code) { out[i] = code; });
}

std::span<const Answer> Database::answers() const noexcept { return state_->answers; }

Categories Database::categories(AnswerColumn column) const noexcept {
  const auto at = static_cast<std::size_t>(column);
  return {state_->category_values[at], state_->category_codes[at]};
}

const Info& Database::info() const noexcept { return state_->info; }

}  // namespace pevro
