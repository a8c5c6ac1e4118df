#include "common/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/files.h"
#include "data_file.h"
#include "fd_source.h"
#include "io_failure.h"

namespace pevro::tools {
namespace {

class FdInput final : public Input {
 public:
  FdInput(int fd, std::string name, FdSource::Ownership ownership) : source_(fd, ownership), name_(std::move(name)) {
    struct stat st;
    // Only a regular file reads the same twice; standard input may be one
    // and stand anywhere in it, so it starts again where it stood.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) start_ = ::lseek(fd, 0, SEEK_CUR);
  }

  std::size_t read(char* buffer, std::size_t size) override { return source_.read(buffer, size); }
  void close() override { source_.close(); }
  const std::string& name() const override { return name_; }
  bool rewind() override {
    if (start_ < 0) return false;
    if (::lseek(source_.fd(), start_, SEEK_SET) != start_) throw IoFailure::from_errno(errno);
    return true;
  }

 private:
  FdSource source_;
  std::string name_;
  off_t start_ = -1;
};

Failure not_readable(const std::string& path, mode_t mode) {
  return Failure{.message = "is " + std::string(file_kind(mode)) + ", not a file to read", .file = path};
}

bool streamable(mode_t mode) { return S_ISREG(mode) || S_ISFIFO(mode); }

}  // namespace

Result<std::unique_ptr<Input>> open_input(const std::string& path) {
  struct stat st;
  if (path == "-") {
    // As a named device is refused: `- < /dev/zero` would be read for ever.
    // A terminal is someone typing.
    if (::fstat(STDIN_FILENO, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISDIR(st.st_mode)) &&
        !::isatty(STDIN_FILENO))
      return not_readable("standard input", st.st_mode);
    return std::unique_ptr<Input>(std::make_unique<FdInput>(STDIN_FILENO, "standard input", FdSource::Ownership::kBorrowed));
  }
  // Looked at before the open: opening a device can do more than reading
  // it would (a tape rewinds, a terminal becomes ours), and a folder opens
  // only to fail at the first read.
  if (::stat(path.c_str(), &st) == 0 && !streamable(st.st_mode)) return not_readable(path, st.st_mode);
  // A FIFO's open waits for its writer, as a shell's redirection does.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return system_failure("cannot open " + path, errno);
  auto input = std::make_unique<FdInput>(fd, path, FdSource::Ownership::kOwned);
  if (::fstat(fd, &st) != 0) return system_failure("cannot open " + path, errno);
  if (!streamable(st.st_mode)) return not_readable(path, st.st_mode);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::unique_ptr<Input>(std::move(input));
}

std::size_t BytesInput::read(char* buffer, std::size_t size) {
  const std::size_t n = std::min({size, block_, bytes_.size() - pos_});
  std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

}  // namespace pevro::tools
