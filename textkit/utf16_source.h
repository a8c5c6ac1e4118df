// UTF-16 text, as Excel saves "Unicode text", turned into the UTF-8 that
// every reader takes, a block at a time. A code unit that is half of a
// pair without its other half becomes the three bytes UTF-8 would give it
// if it were a character: no valid UTF-8 holds them, so the row is refused
// as not decoding, and nothing of it is lost.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "byte_source.h"

namespace pevro {

class Utf16Source final : public ByteSource {
 public:
  // `inner` gives the UTF-16 bytes after the byte order mark.
  Utf16Source(ByteSource& inner, bool big_endian);

  std::size_t read(char* buffer, std::size_t size) override;
  void close() override { inner_.close(); }
  bool ready() override { return out_pos_ < out_.size() || ended_ || inner_.ready(); }

  // Whether the input ended inside a code unit: an odd number of bytes,
  // whose last byte is left out. Known once read() has given 0.
  bool odd_byte_at_end() const { return odd_byte_at_end_; }

 private:
  // Decodes the next block into out_; false at the end of the input.
  bool fill();

  ByteSource& inner_;
  bool big_endian_;
  // Bytes read, not yet decoded: a block, and before it what the last block
  // left (three bytes at most: half a pair and an odd byte).
  std::unique_ptr<char[]> in_;
  std::size_t held_ = 0;
  std::string out_;  // decoded, not yet given
  std::size_t out_pos_ = 0;
  bool ended_ = false;
  bool odd_byte_at_end_ = false;
};

}  // namespace pevro
