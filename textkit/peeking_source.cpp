#include "peeking_source.h"

#include <algorithm>

namespace pevro {

bool PeekingSource::read_more(std::size_t size) {
  const std::size_t old = held_.size();
  held_.resize(size);
  std::size_t n = 0;
  try {
    n = inner_.read(held_.data() + old, size - old);
  } catch (...) {
    held_.resize(old);
    throw;
  }
  held_.resize(old + n);
  if (n == 0) ended_ = true;
  return n > 0;
}

std::string_view PeekingSource::peek(std::size_t size) {
  while (!ended_ && held_.size() < size) read_more(size);
  return std::string_view(held_).substr(pos_);
}

std::string_view PeekingSource::peek_arrived(std::size_t size, std::size_t enough) {
  while (!ended_ && held_.size() < size) {
    const bool telling = held_.size() >= enough || held_.find('\n') != std::string::npos;
    if (telling && !inner_.ready()) break;
    read_more(size);
  }
  return std::string_view(held_).substr(pos_);
}

std::size_t PeekingSource::read(char* buffer, std::size_t size) {
  if (pos_ < held_.size()) {
    const std::size_t n = std::min(size, held_.size() - pos_);
    std::copy_n(held_.data() + pos_, n, buffer);
    pos_ += n;
    if (pos_ == held_.size()) {
      held_ = std::string();  // its megabyte is not kept for the whole run
      pos_ = 0;
    }
    return n;
  }
  return ended_ ? 0 : inner_.read(buffer, size);
}

}  // namespace pevro
