#include "read_ahead.h"

#include <algorithm>
#include <cstring>

namespace pevro {
namespace {

constexpr std::size_t kFirstRoom = std::size_t{64} << 10;

}  // namespace

void ReadAhead::read_more(std::size_t size) {
  const std::size_t old = head_.size();
  // Grown as bytes come, not to `size` at once: a phone.dat is looked at
  // up to its layout's limit, far more than most files hold.
  const std::size_t room = std::min(size, old + std::max(kFirstRoom, old));
  head_.resize(room);
  std::size_t n = 0;
  try {
    n = source_.read(head_.data() + old, room - old);
  } catch (...) {
    head_.resize(old);
    throw;
  }
  head_.resize(old + n);
  ended_ = n == 0;
}

std::string_view ReadAhead::ahead(std::size_t size) {
  while (!ended_ && head_.size() < size) read_more(size);
  return std::string_view(head_).substr(0, std::min(size, head_.size()));
}

std::string_view ReadAhead::ahead_arrived(std::size_t size, std::size_t enough) {
  while (!ended_ && head_.size() < size) {
    const bool telling = head_.size() >= enough || head_.find('\n') != std::string::npos;
    if (telling && !source_.ready()) break;
    read_more(size);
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
