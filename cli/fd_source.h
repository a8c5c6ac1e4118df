// A file descriptor as a ByteSource, for the CSV reader.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "byte_source.h"

namespace pevro::cli {

class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}

  // Throws std::system_error when reading fails.
  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "cannot read standard input");
    }
  }
  void close() override {}  // not ours to close

 private:
  int fd_;
};

}  // namespace pevro::cli
