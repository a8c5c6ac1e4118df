// Standard input or a named input as a ByteSource that tells when its
// writer pauses. A program that feeds pevro-lookup a line and waits for its
// answer before it writes the next one would wait for ever on a reader
// that waits for more input before it writes: so before a read that would
// wait (a pipe or terminal with nothing more to read yet), the pause hook
// runs, and the caller writes out every answer it has. A regular file
// never pauses and is never polled, so reading one costs what it did.
//
// The rule for a pipe or terminal, which every reader here keeps: what
// has arrived when the input pauses is read as far as it goes (whole
// lines, whole records), answered and written out before the read that
// waits; ready() tells a reader that gathers more than it needs (a CSV
// reader after a long record, the encoding's look at the opening bytes)
// to stop gathering.
#pragma once

#include <functional>

#include "fd_source.h"

namespace pevro {

class PausingSource final : public ByteSource {
 public:
  // `fd` stays the caller's to close.
  explicit PausingSource(int fd);

  std::size_t read(char* buffer, std::size_t size) override;
  void close() override {}
  bool ready() override;

  // What runs before a read that would wait; nothing by default. Called on
  // the thread that reads.
  void on_pause(std::function<void()> hook) { hook_ = std::move(hook); }

 private:
  FdSource source_;
  bool may_pause_;  // not a regular file: a pipe, FIFO, terminal or socket
  std::function<void()> hook_;
};

}  // namespace pevro
