#include "datafile/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace pevro::tools {
namespace {

constexpr std::size_t kFlushSize = 1 << 20;

std::string folder_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

Result<AtomicFile> AtomicFile::create(std::string target) {
  AtomicFile file(std::move(target));
  std::string pattern = file.target_ + ".tmp.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  file.fd_ = ::mkstemp(name.data());
  if (file.fd_ < 0) return system_failure("cannot create a temporary file beside " + file.target_, errno);
  file.temp_path_ = name.data();
  // mkstemp makes the file private; a data file is meant to be read by anyone
  // the umask allows, like any file the user creates.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(file.fd_, 0666 & ~mask);
  return file;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_path_(std::exchange(other.temp_path_, {})),
      buffer_(std::move(other.buffer_)),
      fd_(std::exchange(other.fd_, -1)),
      committed_(other.committed_),
      failed_(std::move(other.failed_)) {}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void AtomicFile::write(std::string_view bytes) {
  if (failed_) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushSize) flush();
}

void AtomicFile::flush() {
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = system_failure("cannot write " + temp_path_, errno);
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

Result<void> AtomicFile::commit() {
  if (!failed_) flush();
  if (failed_) return *failed_;
  if (::fsync(fd_) != 0) return system_failure("cannot flush " + temp_path_, errno);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return system_failure("cannot close " + temp_path_, errno);
  if (::rename(temp_path_.c_str(), target_.c_str()) != 0)
    return system_failure("cannot rename into " + target_, errno);
  committed_ = true;
  // The rename itself is only durable once the folder is.
  int dir = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace pevro::tools
