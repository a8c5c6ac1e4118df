// A ByteSource whose opening bytes can be looked at before anything reads
// them: the encoding of an input is decided from its first megabyte, which
// the reader then still reads from the start.
#pragma once

#include <string>
#include <string_view>

#include "byte_source.h"

namespace pevro {

class PeekingSource final : public ByteSource {
 public:
  explicit PeekingSource(ByteSource& inner) : inner_(inner) {}

  // Reads ahead until `size` bytes are held or the input ends, and gives
  // what is held. Call before the first read(). Throws what the inner
  // source throws.
  std::string_view peek(std::size_t size);
  // Whether the input ended within the peeked bytes.
  bool peeked_all() const { return ended_; }
  // Drops `n` of the peeked bytes from the front (a byte order mark).
  void drop(std::size_t n) { pos_ += std::min(n, held_.size() - pos_); }

  std::size_t read(char* buffer, std::size_t size) override;
  void close() override { inner_.close(); }

 private:
  ByteSource& inner_;
  std::string held_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace pevro
