// The line of a byte offset in a file read whole, for readers that know
// where they are only by offset. It counts forward from the last offset it
// was asked about, so a reader that moves forward pays for each byte once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace pevro::tools {

class LineCounter {
 public:
  explicit LineCounter(std::string_view bytes) : bytes_(bytes) {}
  // 1-based; `offset` must not be below the one asked about before.
  std::uint64_t line_at(std::uint64_t offset) {
    offset = std::min<std::uint64_t>(offset, bytes_.size());
    line_ += static_cast<std::uint64_t>(std::count(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                                   bytes_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    pos_ = offset;
    return line_;
  }

 private:
  std::string_view bytes_;
  std::uint64_t pos_ = 0;
  std::uint64_t line_ = 1;
};

}  // namespace pevro::tools
