#include "test_files.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "gbk_text.h"
#include "io_failure.h"

namespace pevro::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pevro-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, std::string_view bytes) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + file.string());
  return file;
}

MemorySource::MemorySource(std::string bytes, std::size_t block, std::optional<std::size_t> fail_after,
                           int fail_errno)
    : bytes_(std::move(bytes)), block_(block), fail_after_(fail_after), fail_errno_(fail_errno) {}

std::size_t MemorySource::read(char* buffer, std::size_t size) {
  if (fail_after_ && pos_ >= *fail_after_) throw IoFailure::from_errno(fail_errno_);
  std::size_t n = std::min({size, block_, bytes_.size() - pos_});
  if (fail_after_) n = std::min(n, *fail_after_ - pos_);
  bytes_.copy(buffer, n, pos_);
  pos_ += n;
  return n;
}

std::string gbk(std::string_view utf8) {
  std::string out;
  if (!utf8_to_gbk(utf8, out)) throw std::runtime_error("fixture text not encodable in GBK");
  return out;
}

}  // namespace pevro::testing
