#include "cmd/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace pevro::tools {

void print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void print_error(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

void print_message(std::string_view message) {
  std::string line = "pevro-data: ";
  line.append(message).push_back('\n');
  print_error(line);
}

Result<void> flush_output() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return system_failure("cannot write standard output", errno);
  return {};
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
