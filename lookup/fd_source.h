// An open file descriptor as a ByteSource: the one place a file, a pipe or
// standard input is read a block at a time. Reads interrupted by a signal
// are taken up again; any other failure is an IoFailure.
#pragma once

#include "byte_source.h"

namespace pevro {

class FdSource final : public ByteSource {
 public:
  // kOwned descriptors are closed with the source; a borrowed one (standard
  // input, a descriptor the caller keeps) stays open.
  enum class Ownership { kOwned, kBorrowed };

  FdSource(int fd, Ownership ownership) : fd_(fd), owned_(ownership == Ownership::kOwned) {}
  ~FdSource() override;
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;

  std::size_t read(char* buffer, std::size_t size) override;
  // Throws IoFailure when closing an owned descriptor reports an error.
  void close() override;

  int fd() const noexcept { return fd_; }

 private:
  int fd_;
  bool owned_;
};

}  // namespace pevro
