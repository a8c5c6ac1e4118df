#include "memory_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io_failure.h"

namespace pevro::testing {
namespace {

[[noreturn]] void broken_contract(const char* what) {
  std::fprintf(stderr, "memory file: %s\n", what);
  std::abort();
}

constexpr const char* kDataFileName = "pevro.dat";

}  // namespace

MemorySource::MemorySource(std::string bytes, const Faults& faults, SourceCounts* counts)
    : bytes_(std::move(bytes)), faults_(faults), counts_(counts) {
  if (counts_) ++counts_->live;
}

MemorySource::~MemorySource() {
  if (!counts_) return;
  --counts_->live;
  if (!closed_) ++counts_->closed;
}

std::size_t MemorySource::read(char* buffer, std::size_t size) {
  if (closed_) broken_contract("read after close");
  if (size == 0) broken_contract("a read of zero bytes looks like the end of the data");
  if (faults_.fail_after && pos_ >= *faults_.fail_after) throw IoFailure::from_errno(faults_.read_errno);
  std::size_t n = std::min({size, faults_.block, bytes_.size() - pos_});
  if (faults_.fail_after) n = std::min(n, *faults_.fail_after - pos_);
  std::copy_n(bytes_.data() + pos_, n, buffer);
  pos_ += n;
  return n;
}

void MemorySource::close() {
  if (closed_) return;
  closed_ = true;
  if (counts_) {
    ++counts_->close_calls;
    ++counts_->closed;
  }
  if (faults_.close_errno) throw IoFailure::from_errno(faults_.close_errno);
}

std::optional<std::string> MemoryFiles::find_data_file() {
  if (!present_) return std::nullopt;
  return std::string(kDataFileName);
}

std::unique_ptr<ByteSource> MemoryFiles::open(const std::string& path) {
  if (path != kDataFileName) broken_contract("opened a name the search did not give");
  ++counts.opens;
  if (faults.open_errno) throw IoFailure::from_errno(faults.open_errno);
  return std::make_unique<MemorySource>(bytes_, faults, &counts);
}

std::size_t PausingInput::read(char* buffer, std::size_t size) {
  std::size_t n = std::min({size, block_, bytes_.size() - pos_});
  if (pos_ < pause_at_) n = std::min(n, pause_at_ - pos_);  // what came before the pause
  std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

}  // namespace pevro::testing
