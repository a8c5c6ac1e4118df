// Bytes in memory as a ByteSource, served in blocks of at most `block`
// bytes: for text already read whole (export reads the data file once) and
// for the benchmarks and fuzz targets that feed a reader without a file.
#pragma once

#include <algorithm>
#include <string_view>

#include "byte_source.h"

namespace pevro {

class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes, std::size_t block = 1 << 20)
      : bytes_(bytes), block_(std::max<std::size_t>(block, 1)) {}

  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, block_, bytes_.size() - pos_});
    std::copy_n(bytes_.data() + pos_, n, buffer);
    pos_ += n;
    return n;
  }
  void close() override {}

 private:
  std::string_view bytes_;
  std::size_t block_;
  std::size_t pos_ = 0;
};

}  // namespace pevro
