// Output written in large blocks to a file descriptor. A reader that went
// away (EPIPE) is not an error worth a word; any other failure is.
#pragma once

#include <string>

namespace pevro::cli {

class BlockOutput {
 public:
  static constexpr std::size_t kFlushAt = 1 << 20;

  explicit BlockOutput(int fd) : fd_(fd) {}

  std::string& buffer() { return buffer_; }
  // Writes the buffer out once it is large; returns false when the output
  // is gone or failed.
  bool maybe_flush() { return buffer_.size() < kFlushAt || flush(); }
  bool flush();

  bool reader_gone() const { return reader_gone_; }
  // errno of the failed write, 0 when none failed.
  int error() const { return error_; }

 private:
  int fd_;
  std::string buffer_;
  bool reader_gone_ = false;
  int error_ = 0;
};

}  // namespace pevro::cli
