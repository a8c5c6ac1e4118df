#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "data_file.h"
#include "io_failure.h"

namespace pevro::tools {

namespace {

Failure not_a_regular_file(const std::string& path, mode_t mode) {
  return Failure{.message = "is " + std::string(file_kind(mode)) + ", not a regular file", .file = path};
}

}  // namespace

Result<std::string> read_whole_file(const std::string& path) {
  const bool stdin_input = path == "-";
  // Held whole: only a file's own size bounds it.
  struct stat st;
  if (!stdin_input && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return not_a_regular_file(path, st.st_mode);
  const int fd = stdin_input ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  const std::string shown = stdin_input ? "standard input" : path;
  if (fd < 0) return system_failure("cannot open " + shown, errno);
  if (!stdin_input && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    return not_a_regular_file(path, st.st_mode);
  }
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Failure failure = system_failure("cannot read " + shown, errno);
      if (!stdin_input) ::close(fd);
      return failure;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (!stdin_input) ::close(fd);
  return bytes;
}

Result<std::unique_ptr<ByteSource>> open_data(const std::string& path) {
  try {
    return open_data_file(path);
  } catch (const IoFailure& failure) {
    struct stat st;
    // The core reports anything but a regular file as missing, as the
    // window must; here the user named it and learns what it is.
    if (failure.code() == io_code::kFileNotFound && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return not_a_regular_file(path, st.st_mode);
    Failure shown = from_io_failure(failure);
    shown.file = path;
    return shown;
  }
}

}  // namespace pevro::tools
