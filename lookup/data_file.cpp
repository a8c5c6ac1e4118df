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

std::string_view file_kind(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a file";
}

std::uint64_t fnv1a_64(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

namespace {

// Up to `size` bytes from `offset`; fewer only at the end of the file.
// Throws nothing: -1 on a read error.
ssize_t read_at(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, buffer + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

std::optional<FileFacts> file_facts(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  char head[kHeadHashBytes];
  const ssize_t got = read_at(fd, head, sizeof head, 0);
  if (got < 0) return std::nullopt;
  FileFacts facts;
  facts.size = static_cast<std::uintmax_t>(st.st_size);
  facts.modified = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
  facts.head_hash = fnv1a_64({head, static_cast<std::size_t>(got)});
  return facts;
}

std::uint64_t line_at_offset(int fd, std::uint64_t offset) {
  std::vector<char> block(1 << 16);
  std::uint64_t line = 1;
  for (std::uint64_t at = 0; at < offset;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), offset - at));
    const ssize_t got = read_at(fd, block.data(), want, at);
    if (got <= 0) return 0;
    line += static_cast<std::uint64_t>(std::count(block.data(), block.data() + got, '\n'));
    at += static_cast<std::uint64_t>(got);
  }
  return line;
}

PosixDataFileSystem::PosixDataFileSystem(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::string> PosixDataFileSystem::find_data_file() {
  return find_data_file_in(folder_);
}

std::unique_ptr<ByteSource> PosixDataFileSystem::open(const std::string& path) {
  return open_data_file(path);
}

}  // namespace pevro
