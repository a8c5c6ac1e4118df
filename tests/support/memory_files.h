// In-memory stand-ins for the operating system's files: a data file served
// in blocks of a chosen size, whose open, reads and close fail on demand, and
// counters that show whether every file the code opened was also closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data_file_system.h"

namespace pevro::testing {

struct Faults {
  std::size_t block = 1 << 16;            // largest read the source serves
  std::optional<std::size_t> fail_after;  // reads fail once this many bytes were served
  int read_errno = 5;                     // EIO
  int open_errno = 0;                     // MemoryFiles::open fails with it
  int close_errno = 0;                    // close() fails with it
};

struct SourceCounts {
  int opens = 0;        // open() calls, failed ones included
  int close_calls = 0;  // sources closed by close()
  int closed = 0;       // sources closed by close() or by their destruction
  int live = 0;         // sources not yet destroyed
};

// Aborts the program on a read after close or a read of zero bytes, which
// the ByteSource contract rules out: both would hide a fault of the caller.
class MemorySource final : public ByteSource {
 public:
  MemorySource(std::string bytes, const Faults& faults, SourceCounts* counts = nullptr);
  explicit MemorySource(std::string bytes, std::size_t block = 1 << 16,
                        std::optional<std::size_t> fail_after = std::nullopt, int fail_errno = 5)
      : MemorySource(std::move(bytes), Faults{.block = block, .fail_after = fail_after, .read_errno = fail_errno}) {}
  ~MemorySource() override;
  MemorySource(const MemorySource&) = delete;
  MemorySource& operator=(const MemorySource&) = delete;

  std::size_t read(char* buffer, std::size_t size) override;
  void close() override;
  bool closed() const { return closed_; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  Faults faults_;
  SourceCounts* counts_;
  bool closed_ = false;
};

// An input a block at a time, as a file gives it or as a pipe whose writer
// waits after `pause_at` bytes (for an answer; the reads then go on): what
// a reader decides on an input's opening is held to both.
class PausingInput final : public ByteSource {
 public:
  PausingInput(std::string bytes, std::size_t block, std::size_t pause_at = SIZE_MAX)
      : bytes_(std::move(bytes)), block_(block), pause_at_(pause_at) {}
  std::size_t read(char* buffer, std::size_t size) override;
  void close() override {}
  // False once all the writer wrote before its pause has been read.
  bool ready() override { return pos_ != pause_at_; }
  // Starts again from the first byte, as a file can.
  void rewind() { pos_ = 0; }

 private:
  std::string bytes_;
  std::size_t block_;
  std::size_t pause_at_;
  std::size_t pos_ = 0;
};

// A folder that holds one data file, "pevro.dat", or none.
class MemoryFiles final : public DataFileSystem {
 public:
  explicit MemoryFiles(std::string bytes, const Faults& faults = {}, bool present = true)
      : faults(faults), bytes_(std::move(bytes)), present_(present) {}

  std::optional<std::string> find_data_file() override;
  // Aborts on any name but the one find_data_file() gave.
  std::unique_ptr<ByteSource> open(const std::string& path) override;

  Faults faults;
  SourceCounts counts;

 private:
  std::string bytes_;
  bool present_;
};

}  // namespace pevro::testing
