// Decimal digits eight bytes at a time: data files and batches are mostly
// seven- and eleven-digit numbers, and reading them byte by byte with a
// branch per byte is most of what reading them costs.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace pevro::digit_words {

inline std::uint64_t load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Whether all eight bytes of a little-endian word are ASCII digits.
inline bool all_digits(std::uint64_t word) {
  return ((word & 0xF0F0F0F0F0F0F0F0u) | (((word + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) ==
         0x3333333333333333u;
}

// How many of a little-endian word's bytes, from the first, are ASCII
// digits (0 to 8). Each byte is tested on its own: no carry crosses bytes.
inline unsigned leading_digits(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const std::uint64_t low7 = word & ~kHigh;
  const std::uint64_t at_least_0 = low7 + 0x5050505050505050u;  // high bit set where the byte >= '0'
  const std::uint64_t above_9 = low7 + 0x4646464646464646u;     // high bit set where the byte > '9'
  const std::uint64_t non_digit = ~(at_least_0 & ~above_9 & ~word) & kHigh;
  return non_digit == 0 ? 8u : static_cast<unsigned>(std::countr_zero(non_digit)) / 8;
}

// The value of eight ASCII digits, the first in the lowest byte, in three
// multiplications instead of eight dependent steps.
inline std::uint32_t eight_digit_value(std::uint64_t word) {
  word -= 0x3030303030303030u;
  word = word * 10 + (word >> 8);  // pairs of digits
  word = (((word & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
          (((word >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
         32;
  return static_cast<std::uint32_t>(word);
}

// The value of the first `count` (1 to 7) digits of a little-endian word.
inline std::uint32_t leading_digit_value(std::uint64_t word, unsigned count) {
  // Shifted to the end of the word, with '0's in front: the same value.
  const unsigned pad = 8 * (8 - count);
  return eight_digit_value((word << pad) | (0x3030303030303030u >> (64 - pad)));
}

}  // namespace pevro::digit_words
