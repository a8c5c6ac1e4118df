#include "block_output.h"

#include <unistd.h>

#include <cerrno>

#include "output_file.h"
#include "system_error_text.h"

namespace pevro::cli {

void FdSink::write_block(std::string_view block) {
  while (!block.empty()) {
    const ssize_t n = ::write(fd_, block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      throw OutputFailure("cannot write to " + name_ + ": " + system_error_text(err),
                          err);
    }
    block.remove_prefix(static_cast<std::size_t>(n));
  }
}

void say(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to complain to
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool BlockOutput::flush() { return flush_with({}); }

bool BlockOutput::flush_with(std::string_view rows) {
  if (reader_gone_ || !failure_.empty()) return false;
  try {
    if (!buffer_.empty() || rows.empty()) sink_.write_block(buffer_);
    if (!rows.empty()) sink_.write_block(rows);
  } catch (const OutputFailure& failure) {
    if (failure.error_number() == EPIPE) {
      reader_gone_ = true;
    } else {
      failure_ = failure.what();
    }
    buffer_.clear();
    return false;
  }
  buffer_.clear();
  return true;
}

bool write_after_row(BlockOutput& out, BlockOutput& diagnostics, bool row_too_long) {
  if (row_too_long) {
    diagnostics.flush();
    return out.flush();
  }
  diagnostics.maybe_flush();
  return out.maybe_flush();
}

bool write_after_rows(BlockOutput& out, BlockOutput& diagnostics, bool row_too_long, std::string_view rows) {
  if (row_too_long) {
    diagnostics.flush();
    return out.flush_with(rows);
  }
  diagnostics.maybe_flush();
  if (out.buffer().size() + rows.size() < BlockOutput::kFlushAt) {
    out.buffer().append(rows);
    return true;
  }
  return out.flush_with(rows);
}

}  // namespace pevro::cli
