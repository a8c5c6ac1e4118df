// Why an operation on a file failed, in words, as both programs say it on
// standard error. The errnos the window's error display names keep its
// words ("File not found.", "Disk full."); every other errno is said by
// what it means ("Read-only file system.", "Too many levels of symbolic
// links."), never by its number alone, which tells a user nothing. The
// window itself keeps its own texts (lookup/io_failure.h).
#pragma once

#include <string>

namespace pevro {

class IoFailure;

// The reason, as a sentence with its full stop.
std::string system_error_text(int err);

// The reason for a failure the core raised: in words when the operating
// system gave it (IoFailure::system_error), else the core's own message
// ("Invalid numeric input.").
std::string failure_text(const IoFailure& failure);

}  // namespace pevro
