// Writes a file so that readers only ever see the old one or the complete new
// one: a temporary file beside the target, flushed to disk, then renamed over
// it. A run that fails or is killed leaves the target untouched.
#pragma once

#include <string>
#include <string_view>

namespace pevro::tools {

class AtomicFile {
 public:
  // Creates the temporary file; throws std::runtime_error on failure.
  explicit AtomicFile(std::string target);
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view bytes);
  // fsync, rename into place, fsync the folder. Throws on failure.
  void commit();

  const std::string& temp_path() const { return temp_path_; }

 private:
  void flush();

  std::string target_;
  std::string temp_path_;
  std::string buffer_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace pevro::tools
