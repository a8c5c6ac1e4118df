#include "fd_source.h"

#include <unistd.h>

#include <cerrno>

#include "io_failure.h"

namespace pevro {

FdSource::~FdSource() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

std::size_t FdSource::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw IoFailure::from_errno(errno);
  }
}

void FdSource::close() {
  if (!owned_ || fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // The descriptor is released even when close reports an error, so the
  // report is the only thing left to do.
  if (::close(fd) != 0 && errno != EINTR) throw IoFailure::from_errno(errno);
}

}  // namespace pevro
