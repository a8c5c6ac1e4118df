// Output written in large blocks, each ending at the end of a row, to
// wherever a BlockSink puts it. A reader that went away (EPIPE) is not an
// error worth a word; any other failure is, and ends the writing.
#pragma once

#include <string>
#include <string_view>

namespace pevro::cli {

class BlockSink {
 public:
  virtual ~BlockSink() = default;
  // Writes all of `block`. Throws OutputFailure (textkit/output_file.h); a
  // reader that went away is one with errno EPIPE.
  virtual void write_block(std::string_view block) = 0;
};

// A file descriptor; `name` is what a failure names ("standard output").
class FdSink final : public BlockSink {
 public:
  FdSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  void write_block(std::string_view block) override;

 private:
  int fd_;
  std::string name_;
};

class BlockOutput {
 public:
  static constexpr std::size_t kFlushAt = 1 << 20;

  explicit BlockOutput(BlockSink& sink) : sink_(sink) {}

  std::string& buffer() { return buffer_; }
  // Writes the buffer out once it is large; returns false when the output
  // is gone or failed.
  bool maybe_flush() { return buffer_.size() < kFlushAt || flush(); }
  bool flush();
  // Writes out the buffer followed by `rows` (whole rows), the bytes flush()
  // would write had they been appended, without copying them into it.
  bool flush_with(std::string_view rows);

  bool reader_gone() const { return reader_gone_; }
  // The failure's message ("cannot write out.csv: Disk full."), empty when
  // nothing failed.
  const std::string& failure() const { return failure_; }

 private:
  BlockSink& sink_;
  std::string buffer_;
  bool reader_gone_ = false;
  std::string failure_;
};

// Straight to standard error, outside the blocks: the lines said before
// or after the rows, and the failures that end a run.
void say(std::string_view text);

// What row by row writes out after each row: the rows' output and the
// messages each once it is large, and both at once after a row refused for
// its length, since input that never ends a line may never end at all.
// Returns false when the output is gone or failed.
bool write_after_row(BlockOutput& out, BlockOutput& diagnostics, bool row_too_long);
// The same after `rows` (whole rows, the last the one just answered) are
// added to `out`: copied into its buffer while it is not due, written from
// where they stand when it is.
bool write_after_rows(BlockOutput& out, BlockOutput& diagnostics, bool row_too_long, std::string_view rows);

}  // namespace pevro::cli
