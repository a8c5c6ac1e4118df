#include "byte_stream.h"

#include <cstring>

namespace pevro {

ByteStream::ByteStream(ByteSource& source, std::size_t buffer_size)
    : source_(source), buffer_(buffer_size < 2 ? 2 : buffer_size) {
  cur_ = end_ = buffer_.data();
}

int ByteStream::peek_second() {
  if (end_ - cur_ < 2) refill();
  if (end_ - cur_ < 2) return -1;
  return static_cast<unsigned char>(cur_[1]);
}

bool ByteStream::refill() {
  if (exhausted_) return false;
  const std::size_t unread = static_cast<std::size_t>(end_ - cur_);
  if (cur_ != buffer_.data()) {
    base_offset_ += static_cast<std::uint64_t>(cur_ - buffer_.data());
    std::memmove(buffer_.data(), cur_, unread);
    cur_ = buffer_.data();
    end_ = cur_ + unread;
  }
  const std::size_t room = buffer_.size() - unread;
  if (room == 0) return false;
  const std::size_t got = source_.read(end_, room);
  if (got == 0) {
    exhausted_ = true;
    return false;
  }
  end_ += got;
  return true;
}

}  // namespace pevro
