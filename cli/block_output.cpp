#include "block_output.h"

#include <unistd.h>

#include <cerrno>

#include "io_failure.h"
#include "output_file.h"

namespace pevro::cli {

void FdSink::write_block(std::string_view block) {
  while (!block.empty()) {
    const ssize_t n = ::write(fd_, block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      throw OutputFailure("cannot write to " + name_ + ": " + error_display_text(IoFailure::from_errno(err).what()),
                          err);
    }
    block.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool BlockOutput::flush() {
  if (reader_gone_ || !failure_.empty()) return false;
  try {
    sink_.write_block(buffer_);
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

}  // namespace pevro::cli
