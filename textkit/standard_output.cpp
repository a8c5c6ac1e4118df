#include "standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "system_error_text.h"

namespace pevro {

namespace {
bool held[3] = {false, false, false};
}  // namespace

void hold_closed_standard_descriptors() {
  // Standard input is read, the others written: each gets the other way.
  constexpr int kWrongWay[] = {O_WRONLY, O_RDONLY, O_RDONLY};
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int taken = ::open("/dev/null", kWrongWay[fd]);
    // The lowest free descriptor is this one; any other is not ours to keep.
    if (taken >= 0 && taken != fd) ::close(taken);
    held[fd] = taken == fd;
  }
}

bool started_closed(int fd) { return fd >= 0 && fd <= 2 && held[fd]; }

int finish_standard_output(std::string_view program, int status, int failed_status) {
  // std::cout synced with stdio flushes stdout itself: a failure there is
  // the one with the reason, and leaves nothing for the fflush after it.
  errno = 0;
  std::cout.flush();
  int err = std::cout.fail() ? errno : 0;
  errno = 0;
  const bool flush_failed = std::fflush(stdout) != 0;
  if (flush_failed && err == 0) err = errno;
  // A write that failed earlier leaves its mark on the stream, not in errno.
  const bool failed = flush_failed || std::ferror(stdout) || std::cout.fail();
  errno = 0;
  const bool close_failed = std::fclose(stdout) != 0;
  if (close_failed && err == 0) err = errno;
  // Closing a descriptor that was closed from the start is no failure when
  // nothing was written to it.
  if (!failed && (!close_failed || err == EBADF)) return status;
  if (err == EPIPE) return status;
  std::string message(program);
  message += ": cannot write to standard output: ";
  message += err != 0 ? system_error_text(err) : "write error";
  message += '\n';
  std::fputs(message.c_str(), stderr);
  return failed_status;
}

}  // namespace pevro
