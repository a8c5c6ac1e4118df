// Reads lines in large blocks. A line's LF, or CR LF, is removed and
// nothing else is touched. A line longer than the limit is refused as soon
// as it is seen to be, and its bytes are passed over to its end, so memory
// stays bounded on input that never ends a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "input_limits.h"

namespace pevro::cli {

class LineInput {
 public:
  explicit LineInput(ByteSource& source, std::size_t block_size = 1 << 20, std::size_t max_line = kMaxRowBytes);

  enum class Read { kLine, kTooLong, kEnd };
  // The next line, valid until the next call; kTooLong (and `line` empty)
  // for a line longer than max_line() bytes; kEnd at the end of the input.
  // Throws what the source throws.
  Read next(std::string_view& line);
  // The whole lines that lie in the current block, LFs included, valid
  // until the next call; false when the block holds no LF after the current
  // position (a line longer than the rest of the block, or the end), which
  // next() then reads. Batches take their lines this way, a block at a
  // time; a line longer than max_line() may be among them, and the caller
  // refuses it as next() would.
  bool next_lines(std::string_view& lines);

  std::size_t max_line() const { return max_line_; }

 private:
  bool fill();
  // Passes over the rest of a refused line; false while the block ends first.
  bool skip_rest_of_line();

  ByteSource& source_;
  std::vector<char> block_;
  std::size_t max_line_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool skipping_ = false;
  std::string long_line_;  // a line that did not fit in one block
};

}  // namespace pevro::cli
