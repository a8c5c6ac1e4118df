// The real file system behind the lookup: "pevro.dat" in a folder, found
// without regard to case, opened read-only and never mapped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// What a file of this mode is, as messages name it: "a folder", "a FIFO",
// "a character device", ...
std::string_view file_kind(mode_t mode);

// What an open descriptor tells of its file without moving its offset: the
// size and modification time (fstat) and a fingerprint of the opening bytes,
// 64-bit FNV-1a over the first kHeadHashBytes of them. Nothing when fstat
// or the read fails.
inline constexpr std::size_t kHeadHashBytes = 4096;
struct FileFacts {
  std::uintmax_t size = 0;
  std::chrono::system_clock::time_point modified;
  std::uint64_t head_hash = 0;
};
std::optional<FileFacts> file_facts(int fd);

// 64-bit FNV-1a of `bytes`.
std::uint64_t fnv1a_64(std::string_view bytes);

// The line, counting from 1, of the byte at `offset` of the descriptor's
// file, read from its start without moving its offset; 0 when the file
// cannot be read that far.
std::uint64_t line_at_offset(int fd, std::uint64_t offset);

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
