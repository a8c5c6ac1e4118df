#include "pausing_source.h"

#include <poll.h>
#include <sys/stat.h>

#include <cerrno>

namespace pevro {

PausingSource::PausingSource(int fd) : source_(fd, FdSource::Ownership::kBorrowed) {
  struct stat st;
  may_pause_ = ::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}

bool PausingSource::ready() {
  if (!may_pause_) return true;
  pollfd watched{source_.fd(), POLLIN, 0};
  for (;;) {
    const int n = ::poll(&watched, 1, 0);
    if (n >= 0) return n > 0;  // readable, at its end, or failed: a read returns at once
    if (errno != EINTR) return true;
  }
}

std::size_t PausingSource::read(char* buffer, std::size_t size) {
  if (hook_ && !ready()) hook_();
  return source_.read(buffer, size);
}

}  // namespace pevro
