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
  // The same, but a pipe or terminal whose writer pauses (ready() false)
  // is not waited for once the bytes held can tell something: a whole
  // line, or as many bytes as the longest byte order mark (`enough`). A
  // program that writes one line and waits for its answer gets it.
  std::string_view peek_arrived(std::size_t size, std::size_t enough);
  // Whether the input ended within the peeked bytes.
  bool peeked_all() const { return ended_; }
  // Drops `n` of the peeked bytes from the front (a byte order mark).
  void drop(std::size_t n) { pos_ += std::min(n, held_.size() - pos_); }

  std::size_t read(char* buffer, std::size_t size) override;
  void close() override { inner_.close(); }
  bool ready() override { return pos_ < held_.size() || ended_ || inner_.ready(); }

 private:
  // Reads once more into the held bytes; false at the end.
  bool read_more(std::size_t size);

  ByteSource& inner_;
  std::string held_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace pevro
