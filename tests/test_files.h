// Fixture helpers: throw-away folders and files, and byte sources that stand
// in for the operating system.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "byte_source.h"

namespace pevro::testing {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// Serves bytes from memory in blocks of at most `block` bytes; throws
// IoFailure::from_errno(`fail_errno`) once `fail_after` bytes were served.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string bytes, std::size_t block = 1 << 16,
                        std::optional<std::size_t> fail_after = std::nullopt, int fail_errno = 5);
  std::size_t read(char* buffer, std::size_t size) override;
  void close() override { closed = true; }
  bool closed = false;

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  std::size_t block_;
  std::optional<std::size_t> fail_after_;
  int fail_errno_;
};

// GBK bytes for a UTF-8 literal (fixtures are written in UTF-8 source).
std::string gbk(std::string_view utf8);

}  // namespace pevro::testing
