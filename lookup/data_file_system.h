// The file system as the number query sees it: find the data file, open it.
// A test stands in for the operating system here to make a file vanish
// between the check and the open.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "byte_source.h"

namespace pevro {

class DataFileSystem {
 public:
  virtual ~DataFileSystem() = default;
  // The path of the data file, or nothing when it is missing (no such name,
  // or only something that is not a regular file).
  virtual std::optional<std::string> find_data_file() = 0;
  // Opens for reading; throws IoFailure with the mapped errno.
  virtual std::unique_ptr<ByteSource> open(const std::string& path) = 0;
};

}  // namespace pevro
