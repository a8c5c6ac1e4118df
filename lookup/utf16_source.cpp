#include "utf16_source.h"

#include <algorithm>

#include "utf8_text.h"

namespace pevro {
namespace {

constexpr std::size_t kBlock = 1 << 16;

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool Utf16Source::fill() {
  out_.clear();
  out_pos_ = 0;
  while (out_.empty()) {
    if (ended_) return false;
    const std::size_t old = in_.size();
    in_.resize(old + kBlock);
    std::size_t n = 0;
    try {
      n = inner_.read(in_.data() + old, kBlock);
    } catch (...) {
      in_.resize(old);
      throw;
    }
    in_.resize(old + n);
    ended_ = n == 0;
    const auto unit_at = [&](std::size_t i) -> char32_t {
      const auto a = static_cast<unsigned char>(in_[i]);
      const auto b = static_cast<unsigned char>(in_[i + 1]);
      return big_endian_ ? (a << 8 | b) : (b << 8 | a);
    };
    std::size_t i = 0;
    for (; i + 2 <= in_.size(); i += 2) {
      const char32_t unit = unit_at(i);
      if (is_high_surrogate(unit)) {
        if (i + 4 > in_.size() && !ended_) break;  // its other half may come with the next block
        if (i + 4 <= in_.size() && is_low_surrogate(unit_at(i + 2))) {
          append_utf8_char(out_, 0x10000 + ((unit - 0xD800) << 10) + (unit_at(i + 2) - 0xDC00));
          i += 2;
          continue;
        }
      }
      // A lone half of a pair goes through as the UTF-8 form of its value.
      append_utf8_char(out_, unit);
    }
    in_.erase(0, i);
    if (ended_ && !in_.empty()) {
      odd_byte_at_end_ = true;
      in_.clear();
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
