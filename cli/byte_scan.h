// Finding a few byte values in short texts eight bytes at a time: batches
// scan millions of short fields for the handful of bytes that need care.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pevro::cli::byte_scan {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// The high bit of each byte of the result is set where the word's byte
// equals `c` (exact: no false hits).
inline std::uint64_t equal(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

inline std::uint64_t load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Offset of the first byte flagged by equal().
inline std::size_t first(std::uint64_t hits) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(hits) / 8);
  } else {
    return static_cast<std::size_t>(std::countl_zero(hits) / 8);
  }
}

// Offset of the first byte of `s` at or after `from` that is one of `bytes`
// (at most four of them), or npos.
template <char... Bytes>
std::size_t find_any(std::string_view s, std::size_t from = 0) {
  static_assert(sizeof...(Bytes) >= 1 && sizeof...(Bytes) <= 4);
  const char* p = s.data() + from;
  const char* const end = s.data() + s.size();
  for (; end - p >= 8; p += 8) {
    const std::uint64_t word = load(p);
    const std::uint64_t hits = (equal(word, Bytes) | ...);
    if (hits) return static_cast<std::size_t>(p - s.data()) + first(hits);
  }
  for (; p < end; ++p) {
    if (((*p == Bytes) || ...)) return static_cast<std::size_t>(p - s.data());
  }
  return std::string_view::npos;
}

// Whether `s` is ASCII without CR.
inline bool ascii_without_cr(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
  for (; end - p >= 8; p += 8) {
    const std::uint64_t word = load(p);
    if ((word & (kOnes << 7)) | equal(word, '\r')) return false;
  }
  for (; p < end; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80 || *p == '\r') return false;
  }
  return true;
}

// Whether `s` is ASCII digits only (true when empty).
inline bool all_digits(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
  for (; end - p >= 8; p += 8) {
    // Each byte's high nibble must be 3, and adding 6 to its low nibble must
    // not carry into the high one.
    const std::uint64_t word = load(p);
    if (((word & 0xF0F0F0F0F0F0F0F0u) | (((word + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) !=
        0x3333333333333333u) {
      return false;
    }
  }
  for (; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

}  // namespace pevro::cli::byte_scan
