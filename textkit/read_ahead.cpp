#include "read_ahead.h"

#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pevro {

PauseProbe pause_probe_for(int fd, int wait_ms) {
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return {};
  return [fd, wait_ms] {
    pollfd one{.fd = fd, .events = POLLIN, .revents = 0};
    int ready;
    while ((ready = ::poll(&one, 1, wait_ms)) < 0 && errno == EINTR) {
    }
    // A failed poll says nothing of the input: its next read will.
    return ready == 0;
  };
}

std::string_view ReadAhead::ahead(std::size_t size, const PauseProbe& paused) {
  while (!ended_ && head_.size() < size) {
    if (paused && !head_.empty() && paused()) break;
    const std::size_t old = head_.size();
    head_.resize(size);
    std::size_t n = 0;
    try {
      n = source_.read(head_.data() + old, size - old);
    } catch (...) {
      head_.resize(old);
      throw;
    }
    head_.resize(old + n);
    ended_ = n == 0;
  }
  return std::string_view(head_).substr(0, std::min(size, head_.size()));
}

void ReadAhead::skip(std::size_t n) {
  ahead(given_ + n);
  given_ = std::min(given_ + n, head_.size());
}

std::size_t ReadAhead::read(char* buffer, std::size_t size) {
  if (given_ < head_.size()) {
    const std::size_t n = std::min(size, head_.size() - given_);
    std::memcpy(buffer, head_.data() + given_, n);
    given_ += n;
    return n;
  }
  if (ended_) return 0;
  if (!head_.empty()) {
    std::string().swap(head_);  // given out whole: its megabyte is not kept for the run
    given_ = 0;
  }
  passed_head_ = true;
  return source_.read(buffer, size);
}

bool ReadAhead::restart() {
  if (passed_head_) return false;
  given_ = 0;
  return true;
}

void ReadAhead::forget() {
  std::string().swap(head_);
  given_ = 0;
  ended_ = false;
  passed_head_ = false;
}

}  // namespace pevro
