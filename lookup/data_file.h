// The real file system behind the lookup: "pevro.dat" in a folder, found
// without regard to case, opened read-only and never mapped.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "data_file_system.h"

namespace pevro {

inline constexpr const char* kDataFileName = "pevro.dat";

// Looks for the data file in `folder`: the exact name if it is a regular file
// (a symbolic link to one counts), else the first name in byte order that
// equals "pevro.dat" ignoring ASCII case and is a regular file. Folders,
// FIFOs, sockets and devices never count.
std::optional<std::string> find_data_file_in(const std::filesystem::path& folder);

// True when `path` is a regular file or a symbolic link to one.
bool is_regular_file_path(const std::string& path);

// Opens `path` for reading without blocking on a FIFO that replaced the file
// after the check, and refuses anything that is not a regular file once open.
std::unique_ptr<ByteSource> open_data_file(const std::string& path);

class PosixDataFileSystem final : public DataFileSystem {
 public:
  // The folder defaults to the current directory, resolved at each lookup.
  explicit PosixDataFileSystem(std::filesystem::path folder = ".");

  std::optional<std::string> find_data_file() override;
  std::unique_ptr<ByteSource> open(const std::string& path) override;

 private:
  std::filesystem::path folder_;
};

}  // namespace pevro
