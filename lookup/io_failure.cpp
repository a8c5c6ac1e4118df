#include "io_failure.h"

#include <cerrno>

#include "input_limits.h"

namespace pevro {

std::string io_failure_message(int code) {
  switch (code) {
    case io_code::kFileNotFound: return "File not found";
    case io_code::kInvalidFilename: return "Invalid filename";
    case io_code::kTooManyOpenFiles: return "Too many open files";
    case io_code::kAccessDenied: return "File access denied";
    case io_code::kReadBeyondEnd: return "Read beyond end of file";
    case io_code::kDiskFull: return "Disk full";
    case io_code::kInvalidNumericInput: return "Invalid numeric input";
    case io_code::kRecordTooLong: return "Record longer than " + byte_count_text(kMaxRowBytes);
    default: return "I/O error " + std::to_string(code);
  }
}

std::string error_display_text(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

int io_code_from_errno(int err) noexcept {
  switch (err) {
    case ENOENT: return io_code::kFileNotFound;
    case ENAMETOOLONG: return io_code::kInvalidFilename;
    case EMFILE:
    case ENFILE: return io_code::kTooManyOpenFiles;
    case EACCES:
    case EPERM: return io_code::kAccessDenied;
    case ENOSPC: return io_code::kDiskFull;
    default: return err;
  }
}

IoFailure::IoFailure(int code) : std::runtime_error(io_failure_message(code)), code_(code) {}

IoFailure IoFailure::from_errno(int err) {
  const int code = io_code_from_errno(err);
  const bool in_table = code != err || err == ENOENT;  // ENOENT alone maps onto itself
  if (in_table) return IoFailure(code, io_failure_message(code), err);
  return IoFailure(err, "I/O error " + std::to_string(err), err);
}

}  // namespace pevro
