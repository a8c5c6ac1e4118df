// Bytes eight at a time: data files and batches are mostly short numbers and
// short fields, and looking at them byte by byte, with a branch per byte, is
// most of what reading them costs. Every word trick of the project lives
// here (and the one 16-byte one, where counting line ends decides how fast
// an input can be cut into blocks of rows for several threads).
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pevro::byte_words {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;
inline constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;

inline std::uint64_t load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// The high bit of each byte of the result is set where the word's byte
// equals `c`, and nowhere else: no carry crosses bytes, so no false hits.
inline std::uint64_t equal_bytes(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// Offset of the first byte in memory order whose high bit a mask sets (the
// mask not zero).
inline std::size_t first_hit(std::uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(mask) / 8);
  } else {
    return static_cast<std::size_t>(std::countl_zero(mask) / 8);
  }
}

// Offset of the first byte of `s` at or after `from` that is one of
// `bytes`, or npos.
//
// Always inlined: most callers look for constant bytes, whose patterns
// then fold into the loop instead of being made again for every word.
template <std::same_as<char>... Bytes>
[[gnu::always_inline]] inline std::size_t find_any(std::string_view s, std::size_t from, Bytes... bytes) {
  static_assert(sizeof...(Bytes) >= 1);
  const char* p = s.data() + from;
  const char* const end = s.data() + s.size();
  for (; end - p >= 8; p += 8) {
    const std::uint64_t word = load(p);
    const std::uint64_t hits = (equal_bytes(word, bytes) | ...);
    if (hits) return static_cast<std::size_t>(p - s.data()) + first_hit(hits);
  }
  for (; p < end; ++p) {
    if (((*p == bytes) || ...)) return static_cast<std::size_t>(p - s.data());
  }
  return std::string_view::npos;
}

// The high bit of each byte of the result is set where the word's byte is
// below `limit` (at most 0x80), and nowhere else: a byte's low seven bits
// plus 0x80 - limit reach its high bit exactly when they are limit or more,
// and never carry past it.
inline std::uint64_t bytes_below(std::uint64_t word, unsigned char limit) {
  return ~(((word & kLow7) + kOnes * static_cast<unsigned char>(0x80 - limit)) | word) & kHighBits;
}

// Offset of the first control byte (0x00-0x1F or 0x7F) of `s` at or after
// `from`, or of the first that is one of `bytes`; npos when there is none.
template <std::same_as<char>... Bytes>
[[gnu::always_inline]] inline std::size_t find_control_or_any(std::string_view s, std::size_t from, Bytes... bytes) {
  const char* p = s.data() + from;
  const char* const end = s.data() + s.size();
  for (; end - p >= 8; p += 8) {
    const std::uint64_t word = load(p);
    const std::uint64_t hits = bytes_below(word, 0x20) | equal_bytes(word, '\x7F') | (equal_bytes(word, bytes) | ... | 0);
    if (hits) return static_cast<std::size_t>(p - s.data()) + first_hit(hits);
  }
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || ((*p == bytes) || ...)) return static_cast<std::size_t>(p - s.data());
  }
  return std::string_view::npos;
}

// One walk of a row of a table that needs no decoding: calls `at(offset)`
// for each byte of `s` that is `c`, in order, and returns false, stopping,
// at the first byte that is not ASCII or is CR. What would be three walks
// (the ASCII check, the field count, the search for one field) is one.
template <typename At>
[[gnu::always_inline]] inline bool each_in_plain_ascii(std::string_view s, char c, At at) {
  const char* const begin = s.data();
  const char* p = begin;
  const char* const end = p + s.size();
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
  for (; end - p >= 8; p += 8) {
    const std::uint64_t word = load(p);
    if ((word & kHighBits) | equal_bytes(word, '\r')) return false;
    const std::uint64_t x = word ^ pattern;
    for (std::uint64_t hits = ~(((x & kLow7) + kLow7) | x | kLow7); hits != 0; hits &= hits - 1) {
      at(static_cast<std::size_t>(p - begin) + first_hit(hits));
    }
  }
  for (; p < end; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80 || *p == '\r') return false;
    if (*p == c) at(static_cast<std::size_t>(p - begin));
  }
  return true;
}

// Offset just past the `n`th byte of `s` that is `c` (counting from 1), or
// npos when `s` holds fewer; `seen` is how many it counted (`n`, or all it
// holds). Blocks of whole lines are cut this way, a row count at a time:
// a word's matches are counted in one step, and only the word holding the
// `n`th is looked at byte by byte.
inline std::size_t after_nth(std::string_view s, char c, std::size_t n, std::size_t& seen) {
  seen = 0;
  if (n == 0) return 0;
  const char* p = s.data();
  const char* const end = p + s.size();
#if defined(__SSE2__)
  // Sixty-four bytes a step: four compares (each hit a byte of -1) summed
  // bytewise, then across by a sum of absolute differences, all of which
  // baseline x86-64 has; the step that would reach the nth is counted again
  // below, a word at a time.
  const __m128i target = _mm_set1_epi8(c);
  const __m128i zero = _mm_setzero_si128();
  for (; end - p >= 64; p += 64) {
    const auto hits_in = [&](int at) {
      return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), target);
    };
    const __m128i bytes =
        _mm_sub_epi8(zero, _mm_add_epi8(_mm_add_epi8(hits_in(0), hits_in(16)), _mm_add_epi8(hits_in(32), hits_in(48))));
    const __m128i halves = _mm_sad_epu8(bytes, zero);
    const auto hits =
        static_cast<std::size_t>(_mm_cvtsi128_si64(halves) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
    if (seen + hits >= n) break;
    seen += hits;
  }
#endif
  for (; end - p >= 8; p += 8) {
    // One high bit per hit: shifted to the low bits and summed by a multiply,
    // which the baseline x86-64 has where it has no popcount instruction.
    const auto hits = static_cast<std::size_t>(((equal_bytes(load(p), c) >> 7) * kOnes) >> 56);
    if (seen + hits >= n) break;
    seen += hits;
  }
  for (; p < end; ++p) {
    if (*p == c && ++seen == n) return static_cast<std::size_t>(p - s.data()) + 1;
  }
  return std::string_view::npos;
}

// Whether `s` is ASCII.
inline bool is_ascii(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
#if defined(__SSE2__)
  // Sixty-four bytes a step, their high bits gathered once: a block of a
  // table is looked at whole before its rows are handed out.
  for (; end - p >= 64; p += 64) {
    const auto at = [&](int offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset)); };
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(at(0), at(16)), _mm_or_si128(at(32), at(48)))) != 0) return false;
  }
#endif
  for (; end - p >= 8; p += 8) {
    if (load(p) & kHighBits) return false;
  }
  for (; p < end; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  }
  return true;
}

// Whether `s` is ASCII without CR.
inline bool is_ascii_without_cr(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
  for (; end - p >= 8; p += 8) {
    const std::uint64_t word = load(p);
    if ((word & kHighBits) | equal_bytes(word, '\r')) return false;
  }
  for (; p < end; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80 || *p == '\r') return false;
  }
  return true;
}

// Decimal digits. The word functions read a little-endian word: its first
// byte in memory is its lowest.

// Whether all eight bytes are ASCII digits: each byte's high nibble is 3,
// and adding 6 to its low nibble does not carry into the high one.
inline bool all_digits(std::uint64_t word) {
  return ((word & 0xF0F0F0F0F0F0F0F0u) | (((word + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) ==
         0x3333333333333333u;
}

// Whether `s` is ASCII digits only (true when empty).
inline bool all_digits(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
  for (; end - p >= 8; p += 8) {
    if (!all_digits(load(p))) return false;
  }
  for (; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

// How many of the word's bytes, from the first, are ASCII digits (0 to 8).
// Each byte is tested on its own: no carry crosses bytes.
inline unsigned leading_digits(std::uint64_t word) {
  const std::uint64_t low7 = word & kLow7;
  const std::uint64_t at_least_0 = low7 + 0x5050505050505050u;  // high bit set where the byte >= '0'
  const std::uint64_t above_9 = low7 + 0x4646464646464646u;     // high bit set where the byte > '9'
  const std::uint64_t non_digit = ~(at_least_0 & ~above_9 & ~word) & kHighBits;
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

// The value of the first `count` (1 to 7) digits of the word.
inline std::uint32_t leading_digit_value(std::uint64_t word, unsigned count) {
  // Shifted to the end of the word, with '0's in front: the same value.
  const unsigned pad = 8 * (8 - count);
  return eight_digit_value((word << pad) | (0x3030303030303030u >> (64 - pad)));
}

}  // namespace pevro::byte_words
