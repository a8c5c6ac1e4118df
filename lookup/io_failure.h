// I/O failures: the one exception type the lookup raises, with the numeric
// code that the error display turns into a message.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace pevro {

namespace io_code {
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFilename = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kReadBeyondEnd = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kInvalidNumericInput = 106;
// Not the window's: a record whose text runs past kMaxRowBytes, where an
// index stops reading (the window's scan reads any length). Above every
// errno, so no system error shares it.
inline constexpr int kRecordTooLong = 1000;
}  // namespace io_code

// "Invalid numeric input" for 106 and so on; "I/O error %d" for codes not in
// the table.
std::string io_failure_message(int code);

// What the central error display shows for a message: the message with "."
// appended when its last character sorts after "." (so "...input" gains a
// full stop, "...input." or "...!" do not).
std::string error_display_text(std::string_view message);

// Maps an errno value onto the code table (ENOENT 2, ENAMETOOLONG 3,
// EMFILE/ENFILE 4, EACCES/EPERM 5, ENOSPC 101); any other errno is kept.
int io_code_from_errno(int err) noexcept;

// what() is the failure's message, without the display's full stop.
class IoFailure : public std::runtime_error {
 public:
  // A failure of the code table ("Invalid numeric input" for 106, ...).
  explicit IoFailure(int code);
  // A failure reported by the operating system. An errno outside the table
  // keeps its own "I/O error %d" message even where its number happens to
  // equal a table code (EIO is 5, which is not "File access denied").
  static IoFailure from_errno(int err);

  int code() const noexcept { return code_; }
  // The errno from_errno was given, 0 for a failure of the code table: the
  // programs say it in words of their own (textkit/system_error_text.h).
  int system_error() const noexcept { return system_error_; }

 private:
  IoFailure(int code, const std::string& message, int system_error)
      : std::runtime_error(message), code_(code), system_error_(system_error) {}

 private:
  int code_;
  int system_error_ = 0;
};

}  // namespace pevro
