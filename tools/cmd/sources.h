// The files merge and diff read as data sets, as the command line names
// them: a path, "-" for standard input, or "default" for the default data
// set ("./default" is a file of that name).
#pragma once

#include <string>
#include <string_view>

#include "common/failure.h"
#include "import/formats.h"

namespace pevro::tools {

inline constexpr std::string_view kDefaultSource = "default";

struct SourceFile {
  std::string name;   // as the command line gave it
  std::string shown;  // as messages name it: the path, the default set's included
  std::string bytes;
  const ImportFormat* format = nullptr;  // as forced, or known by its bytes
};

// Reads the whole file. The default set is always read as a data file;
// any other file in `forced` when given, else in the format its bytes show.
Result<SourceFile> read_source(const std::string& name, const ImportFormat* forced);

}  // namespace pevro::tools
