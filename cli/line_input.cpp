#include "line_input.h"

#include <string.h>  // memrchr
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace pevro::cli {
namespace {

std::string_view without_line_end(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

LineInput::LineInput(int fd, std::size_t block_size) : fd_(fd), block_(block_size) {}

bool LineInput::fill() {
  for (;;) {
    const ssize_t n = ::read(fd_, block_.data(), block_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot read standard input");
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    if (n == 0) eof_ = true;
    return n > 0;
  }
}

bool LineInput::next_lines(std::string_view& lines) {
  if (pos_ == end_ && (eof_ || !fill())) return false;
  const char* const start = block_.data() + pos_;
  const void* last_lf = ::memrchr(start, '\n', end_ - pos_);
  if (!last_lf) return false;
  lines = std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(last_lf) - start) + 1);
  pos_ += lines.size();
  return true;
}

bool LineInput::next(std::string_view& line) {
  long_line_.clear();
  bool have_bytes = false;
  for (;;) {
    if (pos_ == end_) {
      if (eof_ || !fill()) {
        // An unterminated last line is a line; an input ending in LF adds none.
        // With no LF there is no line end to remove, so a final CR stays.
        if (!have_bytes) return false;
        line = long_line_;
        return true;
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
      return true;
    }
    long_line_.append(start, left);
    have_bytes = true;
    pos_ = end_;
  }
}

}  // namespace pevro::cli
