#include "cmd/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "cmd/command.h"
#include "standard_output.h"

namespace pevro::tools {

namespace {

// The reason of the first write to standard output that failed. The stream
// keeps only that one failed, and drops what it could not write, so the
// flush at the end would no longer know why.
int first_write_error = 0;

}  // namespace

void print(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && first_write_error == 0)
    first_write_error = errno != 0 ? errno : EIO;
}

void print_error(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

void print_message(std::string_view message) {
  std::string line = "pevro-data: ";
  line.append(message).push_back('\n');
  print_error(line);
}

Result<void> flush_output() {
  errno = 0;
  if (std::fflush(stdout) != 0 && first_write_error == 0) first_write_error = errno != 0 ? errno : EIO;
  if (first_write_error != 0) return system_failure("cannot write to standard output", first_write_error);
  return {};
}

int finish_output(int status, int failed_status) {
  const int failed_before = first_write_error;
  if (failed_before != 0) std::clearerr(stdout);  // said below, with its reason
  if (failed_before != 0 && failed_before != EPIPE) {
    print_message(describe(system_failure("cannot write to standard output", failed_before)));
    // Closed all the same; what the close says adds nothing.
    std::fclose(stdout);
    return failed_status;
  }
  // A reader that went away (| head -1) has what it wanted.
  return finish_standard_output("pevro-data", status, failed_status);
}

int out_of_memory(const std::string& what, int status, std::string_view after) {
  print_message("not enough memory for " + what + std::string(after));
  return status;
}

std::string formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

}  // namespace pevro::tools
