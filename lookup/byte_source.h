// Where bytes come from, a block at a time: the data file, an input, text
// in memory. A test can stand in for the operating system here to make a
// read fail half-way.
#pragma once

#include <cstddef>

namespace pevro {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `size` bytes; returns 0 only at the end of the data.
  // Throws IoFailure on a read error.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // Releases the file. Throws IoFailure if the release itself fails; safe to
  // call more than once, and the destructor closes quietly if nobody did.
  virtual void close() = 0;
  // Whether read() would return at once: false only for a pipe or terminal
  // whose writer has sent nothing more yet. A reader that gathers more
  // bytes than it needs stops gathering there, so that what has arrived is
  // answered before the read that waits.
  virtual bool ready() { return true; }
};

}  // namespace pevro
