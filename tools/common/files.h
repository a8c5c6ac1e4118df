// The files a command is given: read whole, compared, or opened as a data
// file the way a query opens it. (Files read as a stream: input_file.h.)
#pragma once

#include <memory>
#include <string>

#include "byte_source.h"
#include "common/failure.h"

namespace pevro::tools {

// The whole of a regular file ("-": standard input). A failure names the
// path ("cannot open x.csv: File not found.", "x: is a FIFO, not a regular
// file").
Result<std::string> read_whole_file(const std::string& path);

// The data file's own open, so that a folder or FIFO is refused as the query
// refuses it, but named for what it is ("x: is a folder, not a regular
// file") where the window says only that there is no data file. A failure
// names the path as its file.
Result<std::unique_ptr<ByteSource>> open_data(const std::string& path);

}  // namespace pevro::tools
