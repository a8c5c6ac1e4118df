#include "line_input.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <cstring>

namespace pevro::cli {
namespace {

std::string_view without_line_end(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

LineInput::LineInput(ByteSource& source, std::size_t block_size, std::size_t max_line)
    : source_(source), block_(std::max<std::size_t>(block_size, 1)), max_line_(std::max<std::size_t>(max_line, 1)) {}

bool LineInput::fill() {
  const std::size_t n = source_.read(block_.data(), block_.size());
  pos_ = 0;
  end_ = n;
  if (n == 0) eof_ = true;
  return n > 0;
}

bool LineInput::skip_rest_of_line() {
  for (;;) {
    if (pos_ == end_ && (eof_ || !fill())) {
      skipping_ = false;
      return true;
    }
    const void* lf = std::memchr(block_.data() + pos_, '\n', end_ - pos_);
    if (lf) {
      pos_ = static_cast<std::size_t>(static_cast<const char*>(lf) - block_.data()) + 1;
      skipping_ = false;
      return true;
    }
    pos_ = end_;
  }
}

bool LineInput::next_lines(std::string_view& lines) {
  if (skipping_) skip_rest_of_line();
  if (pos_ == end_ && (eof_ || !fill())) return false;
  const char* const start = block_.data() + pos_;
  const void* last_lf = ::memrchr(start, '\n', end_ - pos_);
  if (!last_lf) return false;
  lines = std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(last_lf) - start) + 1);
  pos_ += lines.size();
  return true;
}

LineInput::Read LineInput::next(std::string_view& line) {
  if (skipping_) skip_rest_of_line();
  long_line_.clear();
  bool have_bytes = false;
  const auto too_long = [&](bool rest_follows) {
    long_line_.clear();
    line = {};
    skipping_ = rest_follows;
    return Read::kTooLong;
  };
  for (;;) {
    if (pos_ == end_) {
      if (eof_ || !fill()) {
        // An unterminated last line is a line; an input ending in LF adds none.
        // With no LF there is no line end to remove, so a final CR stays.
        if (!have_bytes) return Read::kEnd;
        if (long_line_.size() > max_line_) return too_long(false);
        line = long_line_;
        return Read::kLine;
      }
    }
    const char* start = block_.data() + pos_;
    const std::size_t left = end_ - pos_;
    const void* lf = std::memchr(start, '\n', left);
    if (lf) {
      const std::size_t len = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
      pos_ += len + 1;
      if (long_line_.empty() && !have_bytes) {
        line = without_line_end({start, len});
      } else {
        long_line_.append(start, len);
        line = without_line_end(long_line_);
      }
      return line.size() > max_line_ ? too_long(false) : Read::kLine;
    }
    long_line_.append(start, left);
    have_bytes = true;
    pos_ = end_;
    // All of it is the line's but perhaps a CR before the LF to come.
    if (long_line_.size() - 1 > max_line_) return too_long(true);
  }
}

}  // namespace pevro::cli
