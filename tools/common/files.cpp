#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "data_file.h"
#include "io_failure.h"
#include "output_file.h"

namespace pevro::tools {

Result<std::string> read_whole_file(const std::string& path) {
  const bool stdin_input = path == "-";
  const int fd = stdin_input ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const std::string shown = stdin_input ? "standard input" : path;
  if (fd < 0) return system_failure("cannot open " + shown, errno);
  std::string bytes;
  // A regular file's size is known: one allocation instead of a string
  // that doubles, and copies itself, its way up to it.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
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

Result<void> write_output(const std::string& path, std::string_view bytes) {
  try {
    OutputFile out(path);
    out.write(bytes);
    out.commit();
  } catch (const OutputFailure& failure) {
    return Failure{.message = failure.what()};
  }
  return {};
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

Result<std::unique_ptr<ByteSource>> open_data(const std::string& path) {
  try {
    return open_data_file(path);
  } catch (const IoFailure& failure) {
    Failure shown = from_io_failure(failure);
    shown.file = path;
    return shown;
  }
}

}  // namespace pevro::tools
