#include "block_output.h"

#include <unistd.h>

#include <cerrno>

namespace pevro::cli {

bool BlockOutput::flush() {
  if (reader_gone_ || error_ != 0) return false;
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) {
        reader_gone_ = true;
      } else {
        error_ = errno;
      }
      buffer_.clear();
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

}  // namespace pevro::cli
