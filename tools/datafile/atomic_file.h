// Writes a file so that readers only ever see the old one or the complete new
// one: a temporary file beside the target, flushed to disk, then renamed over
// it. A run that fails or is killed leaves the target untouched.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/failure.h"

namespace pevro::tools {

class AtomicFile {
 public:
  // Creates the temporary file beside `target`.
  static Result<AtomicFile> create(std::string target);
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // removes the temporary file unless committed

  // Takes `bytes`; a failure to write them out is kept for commit to give.
  void write(std::string_view bytes);
  // fsync, rename into place, fsync the folder. The first failure, of a
  // write before or of these steps, leaves the target as it was.
  Result<void> commit();

 private:
  explicit AtomicFile(std::string target) : target_(std::move(target)) {}
  void flush();

  std::string target_;
  std::string temp_path_;
  std::string buffer_;
  int fd_ = -1;
  bool committed_ = false;
  std::optional<Failure> failed_;
};

}  // namespace pevro::tools
