// A small buffered byte stream under the range reader: peek, consume, and
// direct access to the buffered window for memchr-class scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "byte_source.h"

namespace pevro {

class ByteStream {
 public:
  static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

  explicit ByteStream(ByteSource& source, std::size_t buffer_size = kDefaultBufferSize);

  // The next byte, or -1 when the source is exhausted. Refills as needed.
  int peek() {
    if (cur_ == end_ && !refill()) return -1;
    return static_cast<unsigned char>(*cur_);
  }
  // The byte after the next one, or -1; keeps both buffered.
  int peek_second();
  void skip_one() { ++cur_; }

  // The buffered, unread bytes. Empty only when the source is exhausted
  // (after available() has tried to refill).
  const char* data() const { return cur_; }
  std::size_t available() {
    if (cur_ == end_) refill();
    return static_cast<std::size_t>(end_ - cur_);
  }
  void consume(std::size_t n) { cur_ += n; }

  // Bytes consumed since the start of the source.
  std::uint64_t offset() const { return base_offset_ + static_cast<std::uint64_t>(cur_ - buffer_.data()); }

 private:
  // Moves the unread tail to the front and reads more behind it. Returns
  // false when nothing could be added.
  bool refill();

  ByteSource& source_;
  std::vector<char> buffer_;
  char* cur_;
  char* end_;
  std::uint64_t base_offset_ = 0;  // source offset of buffer_[0]
  bool exhausted_ = false;
};

}  // namespace pevro
