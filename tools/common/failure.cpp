#include "common/failure.h"

#include "io_failure.h"
#include "output_file.h"
#include "system_error_text.h"

namespace pevro::tools {

std::string describe(const Failure& f) {
  std::string place;
  if (!f.file.empty()) {
    place = f.file;
    if (f.line != 0) place += ":" + std::to_string(f.line);
    if (f.line != 0 && f.column != 0) place += ":" + std::to_string(f.column);
  } else if (f.line != 0) {
    place = "line " + std::to_string(f.line);
  }
  return place.empty() ? f.message : place + ": " + f.message;
}

Failure system_failure(std::string what, int err) {
  return Failure{.message = std::move(what) + ": " + system_error_text(err), .code = io_code_from_errno(err)};
}

Failure from_io_failure(const IoFailure& failure) {
  Failure shown;
  shown.message = failure_text(failure);
  shown.code = failure.code();
  return shown;
}

Failure read_failure(const IoFailure& failure) {
  Failure shown = from_io_failure(failure);
  shown.message = "cannot read: " + shown.message;
  return shown;
}

Failure from_output_failure(const OutputFailure& failure) {
  return Failure{.message = failure.what(),
                 .code = failure.error_number() != 0 ? io_code_from_errno(failure.error_number()) : 0};
}

}  // namespace pevro::tools
