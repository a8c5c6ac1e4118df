// A source whose first bytes are read ahead, to tell what they hold before
// the reader starts, and then given out again as if unread: an input's
// encoding, separator or refusal is decided from its opening megabyte, and
// import knows a file's format by its first bytes. The one read-ahead of
// the programs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "byte_source.h"

namespace pevro {

// Whether the input has paused: nothing more arrives without waiting for
// its writer. A program that writes one line and waits for its answer
// pauses; a file never does.
using PauseProbe = std::function<bool()>;

// The probe for a descriptor: nothing (never pauses) for a regular file;
// for a pipe or terminal, true once `wait_ms` pass without a byte. A writer
// that merely runs slower than the reader rarely leaves its pipe empty that
// long, so an input that streams is still looked at whole.
PauseProbe pause_probe_for(int fd, int wait_ms = 50);

class ReadAhead final : public ByteSource {
 public:
  explicit ReadAhead(ByteSource& source) : source_(source) {}

  // The first `size` bytes, or fewer where the input ends first or, given
  // `paused`, pauses first once some bytes came. Always from the first
  // byte, whatever was skipped; call before read(). Throws what the source
  // throws.
  std::string_view ahead(std::size_t size, const PauseProbe& paused = {});
  // Whether the input ended within the bytes read ahead.
  bool ended() const { return ended_; }
  // Gives out from `n` bytes further on: a byte order mark is no text.
  void skip(std::size_t n);

  std::size_t read(char* buffer, std::size_t size) override;
  void close() override { source_.close(); }

  // Gives out again from the first byte: true while nothing past what was
  // read ahead has been given out.
  bool restart();
  // Forgets what was read ahead, for a source that starts again itself.
  void forget();

 private:
  ByteSource& source_;
  std::string head_;
  std::size_t given_ = 0;
  bool ended_ = false;
  bool passed_head_ = false;  // bytes beyond the head were given out
};

}  // namespace pevro
