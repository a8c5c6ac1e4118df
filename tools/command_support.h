// What every subcommand shares: the usage error, messages for I/O
// failures, reading a file whole, and opening a data file the way a query
// opens it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "byte_source.h"

namespace pevro::tools {

// Prints "pevro-data: MESSAGE" and the usage to standard error; returns the
// usage exit status.
int usage_error(const std::string& message);

// An operating-system failure as every program here shows it: the I/O
// failure's own message with its full stop ("File not found.", "I/O error 5.").
std::string io_error_text(int err);

// The whole of a file ("-": standard input). On failure, `error` says why,
// naming the path.
bool read_whole_file(const std::string& path, std::string& bytes, std::string& error);

// True when both paths name one existing file (through links or other
// spellings too).
bool same_file(const std::string& a, const std::string& b);

double seconds_since(std::chrono::steady_clock::time_point start);

// The data file's own open, so that a folder or FIFO is refused as the query
// refuses it. Prints why and returns nullptr when it cannot be opened.
std::unique_ptr<ByteSource> open_or_report(const std::string& path);

}  // namespace pevro::tools
