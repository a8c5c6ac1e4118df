#include "command_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "commands.h"
#include "data_file.h"
#include "io_failure.h"

namespace pevro::tools {

const char kUsage[] =
    "usage: pevro-data build [-o FILE] [--segments TABLE]\n"
    "       pevro-data import [--skip-bad] [--columns ORDER] -o FILE INPUT\n"
    "       pevro-data check [--strict] [--json] FILE\n"
    "       pevro-data stats FILE\n"
    "\n"
    "build   writes a data file of Chinese mobile prefixes from libphonenumber's\n"
    "        place descriptions (default FILE: pevro.dat; TABLE: the segment table\n"
    "        this program was built with)\n"
    "import  turns a UTF-8 CSV or TSV of 7-digit prefixes into a data file;\n"
    "        ORDER names the columns, e.g. prefix,province,city,area_code,card_type\n"
    "        (\"_\" skips one); nothing is written while a row is unusable unless\n"
    "        --skip-bad is given\n"
    "check   reports, by line, what makes queries on FILE fail or mislead; exit\n"
    "        status 1 on errors (and on warnings with --strict)\n"
    "stats   counts records, covered prefixes, provinces and card types, and by\n"
    "        segment the prefixes with a place and those with a card type only\n";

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
