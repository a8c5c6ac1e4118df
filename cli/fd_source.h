// A file descriptor as a ByteSource, for the input's readers.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "byte_source.h"

namespace pevro::cli {

class FdSource final : public ByteSource {
 public:
  // `name` is how a failed read names the input ("standard input", a path).
  explicit FdSource(int fd, std::string name = "standard input") : fd_(fd), name_(std::move(name)) {}

  // Throws std::system_error when reading fails.
  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "cannot read " + name_);
    }
  }
  void close() override {}  // the caller's to close

 private:
  int fd_;
  std::string name_;
};

}  // namespace pevro::cli
