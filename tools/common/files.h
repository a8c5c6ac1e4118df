// The files a command is given: read whole, compared, or opened as a data
// file the way a query opens it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "common/failure.h"

namespace pevro::tools {

// The whole of a file ("-": standard input). A failure names the path
// ("cannot open x.csv: File not found.").
Result<std::string> read_whole_file(const std::string& path);

// Writes `bytes` to `path` through the core's output for -o
// (lookup/output_file.h): "-" is standard output, a device or FIFO is
// written into, a regular file (or none) is replaced whole once complete.
Result<void> write_output(const std::string& path, std::string_view bytes);

// True when both paths name one existing file (through links or other
// spellings too).
bool same_file(const std::string& a, const std::string& b);

// The data file's own open, so that a folder or FIFO is refused as the query
// refuses it. A failure names the path as its file.
Result<std::unique_ptr<ByteSource>> open_data(const std::string& path);

}  // namespace pevro::tools
