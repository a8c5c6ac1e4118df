// A source whose first bytes are read ahead, to tell what they hold before
// the reader starts, and then given out again as if unread: an input's
// encoding, separator or refusal is decided from its opening megabyte, and
// import knows a file's format by its first bytes. The one read-ahead of
// the programs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "byte_source.h"

namespace pevro {

class ReadAhead final : public ByteSource {
 public:
  explicit ReadAhead(ByteSource& source) : source_(source) {}

  // The first `size` bytes, or fewer where the input ends first. Always
  // from the first byte, whatever was skipped; call before read(). Throws
  // what the source throws.
  std::string_view ahead(std::size_t size);
  // The same, but a pipe or terminal whose writer pauses (the source not
  // ready()) is not waited for once the bytes that came can tell something: a
  // whole line, or `enough` bytes. A program that writes one line and
  // waits for its answer gets it.
  std::string_view ahead_arrived(std::size_t size, std::size_t enough);
  // Whether the input ended within the bytes read ahead.
  bool ended() const { return ended_; }
  // Gives out from `n` bytes further on: a byte order mark is no text.
  void skip(std::size_t n);

  std::size_t read(char* buffer, std::size_t size) override;
  void close() override { source_.close(); }
  bool ready() override { return given_ < head_.size() || ended_ || source_.ready(); }

  // Gives out again from the first byte: true while nothing past what was
  // read ahead has been given out.
  bool restart();
  // Forgets what was read ahead, for a source that starts again itself.
  void forget();

 private:
  // Reads once more into the head, up to `size` bytes.
  void read_more(std::size_t size);

  ByteSource& source_;
  std::string head_;
  std::size_t given_ = 0;
  bool ended_ = false;
  bool passed_head_ = false;  // bytes beyond the head were given out
};

}  // namespace pevro
