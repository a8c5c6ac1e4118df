// The files a command reads from start to end (import's tables, export's
// data file): a regular file, standard input ("-") or a pipe, read as a
// stream a block at a time, so an input of any length, or one that never
// ends, costs no more memory than the reader's limits allow. A folder, a
// device or a socket is refused when opened, by what it is, rather than
// read into an error or forever.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "common/failure.h"

namespace pevro::tools {

class Input : public ByteSource {
 public:
  // How messages name it: the path, or "standard input".
  virtual const std::string& name() const = 0;
  // Starts again from the first byte: true for a regular file, false for
  // what cannot be read twice (a pipe, a terminal). Throws IoFailure.
  virtual bool rewind() = 0;
};

// "-" is standard input: a file, a pipe or a terminal, but not a device
// (`- < /dev/zero`); a path must be a regular file or a FIFO, which is read
// as a pipe. A failure names the path and the reason: "x: is a folder, not
// a file to read". Reads throw IoFailure.
Result<std::unique_ptr<Input>> open_input(const std::string& path);

// Bytes in memory as an Input, for tests and fuzz targets.
class BytesInput final : public Input {
 public:
  explicit BytesInput(std::string bytes, std::string name = "bytes", std::size_t block = 1 << 16)
      : bytes_(std::move(bytes)), name_(std::move(name)), block_(block) {}
  std::size_t read(char* buffer, std::size_t size) override;
  void close() override {}
  const std::string& name() const override { return name_; }
  bool rewind() override {
    pos_ = 0;
    return true;
  }

 private:
  std::string bytes_;
  std::string name_;
  std::size_t block_;
  std::size_t pos_ = 0;
};

}  // namespace pevro::tools
