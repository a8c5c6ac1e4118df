#include "command_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "command_help.h"
#include "commands.h"
#include "data_file.h"
#include "io_failure.h"

namespace pevro::tools {

int usage_error(const std::string& message) {
  std::cerr << "pevro-data: " << message << "\n" << kUsage;
  return kExitUsage;
}

std::string io_error_text(int err) { return error_display_text(IoFailure::from_errno(err).what()); }

bool read_whole_file(const std::string& path, std::string& bytes, std::string& error) {
  const bool stdin_input = path == "-";
  const int fd = stdin_input ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const std::string shown = stdin_input ? "standard input" : path;
  if (fd < 0) {
    error = "cannot open " + shown + ": " + io_error_text(errno);
    return false;
  }
  bytes.clear();
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + shown + ": " + io_error_text(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (!stdin_input) ::close(fd);
  return ok;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::unique_ptr<ByteSource> open_or_report(const std::string& path) {
  try {
    return open_data_file(path);
  } catch (const IoFailure& failure) {
    std::cerr << "pevro-data: " << path << ": " << error_display_text(failure.what()) << "\n";
    return nullptr;
  }
}

}  // namespace pevro::tools
