// What every subcommand shares: the usage text, the usage error, and opening
// a data file the way a query opens it.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "byte_source.h"

namespace pevro::tools {

extern const char kUsage[];

// Prints "pevro-data: MESSAGE" and the usage to standard error; returns the
// usage exit status.
int usage_error(const std::string& message);

double seconds_since(std::chrono::steady_clock::time_point start);

// The data file's own open, so that a folder or FIFO is refused as the query
// refuses it. Prints why and returns nullptr when it cannot be opened.
std::unique_ptr<ByteSource> open_or_report(const std::string& path);

}  // namespace pevro::tools
