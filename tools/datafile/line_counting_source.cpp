#include "datafile/line_counting_source.h"

#include <algorithm>
#include <string_view>

#include "input_limits.h"
#include "io_failure.h"

namespace pevro::tools {

Failure LineTooLong::failure() const {
  return Failure{.message = "the line is longer than " + byte_count_text(kMaxRowBytes) + ", more than any record holds",
                 .line = line};
}

Failure record_past_row_limit(std::uint64_t line) {
  return Failure{.message = "the record's text is longer than " + byte_count_text(kMaxRowBytes) +
                            ", the limit of a row: pevro-lookup stops reading the file here",
                 .line = line,
                 .code = io_code::kRecordTooLong};
}

std::size_t LineCountingSource::read(char* buffer, std::size_t size) {
  if (line_length_ > kMaxRowBytes) throw LineTooLong{lines_given_};
  const std::size_t got = source_.read(buffer, size);
  const std::string_view bytes(buffer, got);
  kept_.append(bytes);
  const std::size_t last_lf = bytes.rfind('\n');
  if (last_lf == std::string_view::npos) {
    line_length_ += got;
  } else {
    lines_given_ += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    line_length_ = got - last_lf - 1;
  }
  if (kept_.size() > 2 * kStreamBuffer) count_to(end() - kStreamBuffer);
  return got;
}

std::uint64_t LineCountingSource::line_at(std::uint64_t offset) {
  count_to(std::min(offset, end()));
  return line_;
}

void LineCountingSource::count_to(std::uint64_t offset) {
  if (offset <= kept_start_) return;
  const auto n = static_cast<std::ptrdiff_t>(offset - kept_start_);
  line_ += static_cast<std::uint64_t>(std::count(kept_.begin(), kept_.begin() + n, '\n'));
  kept_.erase(0, static_cast<std::size_t>(n));
  kept_start_ = offset;
}

}  // namespace pevro::tools
