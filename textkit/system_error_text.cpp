#include "system_error_text.h"

#include <string.h>  // strerrordesc_np

#include <cerrno>

#include "io_failure.h"

namespace pevro {

std::string system_error_text(int err) {
  const IoFailure window = IoFailure::from_errno(err);
  // The window's table gives its own words a code of their own.
  if (window.code() != err || err == ENOENT) return error_display_text(window.what());
  // glibc's descriptions, in English whatever the locale.
  if (const char* description = ::strerrordesc_np(err)) return error_display_text(description);
  return "System error " + std::to_string(err) + ".";
}

std::string failure_text(const IoFailure& failure) {
  if (failure.system_error() != 0) return system_error_text(failure.system_error());
  return error_display_text(failure.what());
}

}  // namespace pevro
