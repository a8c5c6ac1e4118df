// Where the data file's bytes come from. The reader only ever asks for the
// next block; a test can stand in for the operating system here to make a
// read fail half-way or a file vanish between the check and the open.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace pevro {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `size` bytes; returns 0 only at the end of the data.
  // Throws IoFailure on a read error.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // Releases the file. Throws IoFailure if the release itself fails; safe to
  // call more than once, and the destructor closes quietly if nobody did.
  virtual void close() = 0;
};

// The file system as the query sees it: find the data file, open it.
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
