// In-memory stand-ins for the operating system: a data file served in
// blocks of a chosen size that can fail a read, the open or the close on
// demand.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "byte_source.h"
#include "io_failure.h"

namespace pevro::fuzzing {

// Stops the target with a message libFuzzer reports as a crash.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}
#define FUZZ_CHECK(cond)                      \
  do {                                        \
    if (!(cond)) ::pevro::fuzzing::fail(#cond); \
  } while (0)

struct Faults {
  std::size_t block = 1 << 16;           // largest read the source serves
  std::optional<std::size_t> fail_after;  // read error once this many bytes were served
  int read_errno = 5;
  int open_errno = 0;
  int close_errno = 0;
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(std::string_view bytes, const Faults& faults, int& live, int& closes)
      : bytes_(bytes), faults_(faults), live_(live), closes_(closes) {
    ++live_;
  }
  ~MemorySource() override { --live_; }

  std::size_t read(char* buffer, std::size_t size) override {
    if (closed_) fail("read after close");
    if (size == 0) fail("read of zero bytes looks like the end of the data");
    if (faults_.fail_after && pos_ >= *faults_.fail_after) throw IoFailure::from_errno(faults_.read_errno);
    std::size_t n = std::min({size, faults_.block, bytes_.size() - pos_});
    if (faults_.fail_after) n = std::min(n, *faults_.fail_after - pos_);
    std::copy_n(bytes_.data() + pos_, n, buffer);
    pos_ += n;
    return n;
  }
  void close() override {
    if (closed_) return;
    closed_ = true;
    ++closes_;
    if (faults_.close_errno) throw IoFailure::from_errno(faults_.close_errno);
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  Faults faults_;
  bool closed_ = false;
  int& live_;
  int& closes_;
};

class MemoryFiles final : public DataFileSystem {
 public:
  MemoryFiles(std::string_view bytes, bool present, const Faults& faults)
      : bytes_(bytes), present_(present), faults_(faults) {}

  std::optional<std::string> find_data_file() override {
    if (!present_) return std::nullopt;
    return std::string("pevro.dat");
  }
  std::unique_ptr<ByteSource> open(const std::string& path) override {
    if (path != "pevro.dat") fail("opened a name the search did not give");
    ++opens;
    if (faults_.open_errno) throw IoFailure::from_errno(faults_.open_errno);
    return std::make_unique<MemorySource>(bytes_, faults_, live, closes);
  }

  int opens = 0;
  int closes = 0;  // explicit close() calls
  int live = 0;    // sources not yet destroyed

 private:
  std::string_view bytes_;
  bool present_;
  Faults faults_;
};


}  // namespace pevro::fuzzing
