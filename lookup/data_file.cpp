#include "data_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <strings.h>
#include <vector>

#include "fd_source.h"
#include "io_failure.h"

namespace pevro {

bool is_regular_file_path(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> find_data_file_in(const std::filesystem::path& folder) {
  const std::string dir = folder.empty() ? std::string(".") : folder.string();
  const std::string exact = dir + "/" + kDataFileName;
  if (is_regular_file_path(exact)) return exact;

  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(d)) {
    if (::strcasecmp(entry->d_name, kDataFileName) == 0) names.emplace_back(entry->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = dir + "/" + name;
    if (is_regular_file_path(path)) return path;
  }
  return std::nullopt;
}

std::unique_ptr<ByteSource> open_data_file(const std::string& path) {
  // O_NONBLOCK keeps a FIFO that took the file's place from hanging the open;
  // the fstat below then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw IoFailure::from_errno(errno);
  auto source = std::make_unique<FdSource>(fd, FdSource::Ownership::kOwned);
  struct stat st;
  if (::fstat(fd, &st) != 0) throw IoFailure::from_errno(errno);
  if (!S_ISREG(st.st_mode)) throw IoFailure(io_code::kFileNotFound);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return source;
}

PosixDataFileSystem::PosixDataFileSystem(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::string> PosixDataFileSystem::find_data_file() {
  return find_data_file_in(folder_);
}

std::unique_ptr<ByteSource> PosixDataFileSystem::open(const std::string& path) {
  return open_data_file(path);
}

}  // namespace pevro
