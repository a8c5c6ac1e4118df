// Reads lines from a file descriptor in large blocks. A line may be of any
// length; its LF, or CR LF, is removed and nothing else is touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pevro::cli {

class LineInput {
 public:
  explicit LineInput(int fd, std::size_t block_size = 1 << 20);

  // The next line, valid until the next call; false at the end of the input.
  // Throws std::system_error when reading fails.
  bool next(std::string_view& line);
  // The whole lines that lie in the current block, LFs included, valid
  // until the next call; false when the block holds no LF after the current
  // position (a line longer than the rest of the block, or the end), which
  // next() then reads. Batches take their lines this way, a block at a time.
  bool next_lines(std::string_view& lines);

 private:
  bool fill();

  int fd_;
  std::vector<char> block_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::string long_line_;  // a line that did not fit in one block
};

}  // namespace pevro::cli
