#include "utf16_source.h"

#include <algorithm>

#include "utf8_text.h"

namespace pevro {
namespace {

constexpr std::size_t kBlock = 1 << 16;
// Room before a block for what the last one left: half a pair and an odd byte.
constexpr std::size_t kCarried = 4;

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

Utf16Source::Utf16Source(ByteSource& inner, bool big_endian)
    : inner_(inner), big_endian_(big_endian), in_(new char[kCarried + kBlock]) {}

bool Utf16Source::fill() {
  out_.clear();
  out_pos_ = 0;
  while (out_.empty()) {
    if (ended_) return false;
    const std::size_t n = inner_.read(in_.get() + held_, kBlock);
    ended_ = n == 0;
    const std::size_t size = held_ + n;
    const auto unit_at = [&](std::size_t i) -> char32_t {
      const auto a = static_cast<unsigned char>(in_[i]);
      const auto b = static_cast<unsigned char>(in_[i + 1]);
      return big_endian_ ? (a << 8 | b) : (b << 8 | a);
    };
    std::size_t i = 0;
    for (; i + 2 <= size; i += 2) {
      const char32_t unit = unit_at(i);
      if (is_high_surrogate(unit)) {
        if (i + 4 > size && !ended_) break;  // its other half may come with the next block
        if (i + 4 <= size && is_low_surrogate(unit_at(i + 2))) {
          append_utf8_char(out_, 0x10000 + ((unit - 0xD800) << 10) + (unit_at(i + 2) - 0xDC00));
          i += 2;
          continue;
        }
      }
      // A lone half of a pair goes through as the UTF-8 form of its value.
      append_utf8_char(out_, unit);
    }
    held_ = size - i;
    std::copy_n(in_.get() + i, held_, in_.get());
    if (ended_ && held_ != 0) {
      odd_byte_at_end_ = true;
      held_ = 0;
    }
  }
  return true;
}

std::size_t Utf16Source::read(char* buffer, std::size_t size) {
  if (out_pos_ == out_.size() && !fill()) return 0;
  const std::size_t n = std::min(size, out_.size() - out_pos_);
  std::copy_n(out_.data() + out_pos_, n, buffer);
  out_pos_ += n;
  return n;
}

}  // namespace pevro
