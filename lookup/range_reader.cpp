#include "range_reader.h"

#include <array>
#include <bit>
#include <cstring>

#include "byte_words.h"
#include "io_failure.h"
#include "number_conversion.h"

namespace pevro {
namespace {

bool is_blank(unsigned char c) { return c <= 0x20 && c != kEndOfFileMark; }

// Bytes that end or bend a region text: LF, CR and the end-of-file mark.
constexpr std::array<bool, 256> kRegionStops = [] {
  std::array<bool, 256> stops{};
  stops['\n'] = stops['\r'] = stops[kEndOfFileMark] = true;
  return stops;
}();

inline const char* skip_blanks(const char* p, const char* e) {
  while (p < e && is_blank(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The first CR or LF in [p, e), or e. Region texts are twenty to forty
// bytes: a word at a time, without a library call per record.
inline const char* find_cr_or_lf(const char* p, const char* e) {
  const std::size_t at = byte_words::find_any(std::string_view(p, static_cast<std::size_t>(e - p)), 0, '\r', '\n');
  return at == std::string_view::npos ? e : p + at;
}

// Nearly every token in a real file is a short run of decimal digits. One to
// nine of them, ended by a blank inside [p, e), cannot overflow and convert
// cleanly to their own value. Returns the position after the digits, or null
// for any other token, which then goes through the full conversion.
inline const char* plain_number(const char* p, const char* e, std::int32_t& value) {
  // Bounds are seven digits or so: eight bytes tell at once where the digits
  // end, and give their value.
  if (std::endian::native == std::endian::little && e - p > 8) {
    const std::uint64_t word = byte_words::load(p);
    const unsigned digits = byte_words::leading_digits(word);
    if (digits < 8) {
      if (digits == 0 || !is_blank(static_cast<unsigned char>(p[digits]))) return nullptr;
      value = static_cast<std::int32_t>(byte_words::leading_digit_value(word, digits));
      return p + digits;
    }
  }
  std::uint32_t v = 0;
  const char* const start = p;
  while (p < e && static_cast<unsigned char>(*p - '0') < 10) {
    if (p - start == 9) return nullptr;
    v = v * 10 + static_cast<unsigned char>(*p - '0');
    ++p;
  }
  if (p == start || p == e || !is_blank(static_cast<unsigned char>(*p))) return nullptr;
  value = static_cast<std::int32_t>(v);
  return p;
}

}  // namespace

bool RangeReader::at_end_of_records() {
  for (;;) {
    const std::size_t avail = stream_.available();
    if (avail == 0) return true;
    const char* const start = stream_.data();
    const char* const p = skip_blanks(start, start + avail);
    stream_.consume(static_cast<std::size_t>(p - start));
    if (p < start + avail) return static_cast<unsigned char>(*p) == kEndOfFileMark;
  }
}

NumberRead RangeReader::read_number() {
  if (at_end_of_records()) return {};  // the end yields 0, clean

  const std::size_t avail = stream_.available();
  const char* const p = stream_.data();
  std::int32_t value;
  if (const char* end = plain_number(p, p + avail, value)) {
    stream_.consume(static_cast<std::size_t>(end - p));
    return {value, 0};
  }

  // When the whole token sits in the buffer followed by its terminator, it is
  // converted in place.
  std::size_t len = 0;
  while (len < avail && len < kMaxNumberToken && static_cast<unsigned char>(p[len]) > 0x20) ++len;
  Conversion conv;
  if (len < avail || len == kMaxNumberToken) {
    conv = convert_number({p, len});
    stream_.consume(len);
  } else {
    // The token runs into the next block: gather it byte by byte.
    std::array<char, kMaxNumberToken> token;
    len = 0;
    for (int c = stream_.peek(); c > 0x20 && len < kMaxNumberToken; c = stream_.peek()) {
      token[len++] = static_cast<char>(c);
      stream_.skip_one();
    }
    conv = convert_number({token.data(), len});
  }
  if (!conv.clean) return {conv.value, io_code::kInvalidNumericInput};
  return {conv.value, 0};
}

bool RangeReader::read_region_text(std::string* out, std::size_t max_bytes) {
  if (!out) {
    // Passing over a text needs no CR rule: a lone CR is dropped and a CR
    // before LF is skipped by the next number read anyway, so only LF and
    // the end-of-file mark end the line.
    for (;;) {
      const std::size_t avail = stream_.available();
      if (avail == 0) return true;
      const char* const start = stream_.data();
      const char* q = start;
      while (q < start + avail && *q != '\n' && static_cast<unsigned char>(*q) != kEndOfFileMark) ++q;
      stream_.consume(static_cast<std::size_t>(q - start));
      if (q != start + avail) return true;
    }
  }
  for (;;) {
    const std::size_t avail = stream_.available();
    if (avail == 0) return true;
    const char* const start = stream_.data();
    const char* const e = start + avail;
    const char* q = start;
    while (q < e && !kRegionStops[static_cast<unsigned char>(*q)]) ++q;
    if (static_cast<std::size_t>(q - start) > max_bytes - out->size()) return false;
    out->append(start, q);
    stream_.consume(static_cast<std::size_t>(q - start));
    if (q == e) continue;
    if (*q != '\r') return true;  // LF or the end-of-file mark: left unread
    if (stream_.peek_second() == '\n') return true;  // CR LF: the CR is left unread
    stream_.skip_one();                               // a lone CR is dropped
  }
}

RecordBounds RangeReader::read_bounds() {
  const NumberRead low = read_number();
  const NumberRead high = read_number();
  return {low.value, high.value, high.ok() ? low.failure : high.failure};
}

void RangeReader::read_record(RangeRecord& record, std::size_t max_region_bytes) {
  const RecordBounds bounds = read_bounds();
  record.low = bounds.low;
  record.high = bounds.high;
  record.failure = bounds.failure;
  record.region.clear();
  if (!read_region_text(&record.region, max_region_bytes) && record.failure == 0) {
    record.failure = io_code::kRecordTooLong;
  }
}

std::string_view RangeReader::buffered_before_end_mark() {
  const std::size_t avail = stream_.available();
  const char* const start = stream_.data();
  const void* mark = avail ? std::memchr(start, kEndOfFileMark, avail) : nullptr;
  return {start, mark ? static_cast<std::size_t>(static_cast<const char*>(mark) - start) : avail};
}

void RangeReader::pass_over_plain_records(std::int32_t key) {
  for (;;) {
    const std::string_view window = buffered_before_end_mark();
    if (window.empty()) return;
    // Nothing at or after an end-of-file mark is passed over here, so the
    // line search below need only look for LF.
    const char* const start = window.data();
    const char* const e = start + window.size();
    const char* p = start;
    const char* committed = start;
    for (;;) {
      std::int32_t low, high;
      if (!(p = plain_number(skip_blanks(p, e), e, low))) break;
      if (!(p = plain_number(skip_blanks(p, e), e, high))) break;
      if (low <= key && key <= high) break;
      if (!(p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p))))) break;
      committed = ++p;
    }
    stream_.consume(static_cast<std::size_t>(committed - start));
    // Stop where a record needs the full rules; go on when the window simply
    // ran out after whole records.
    if (committed == start) return;
  }
}

void RangeReader::read_plain_records(std::vector<PlainRecord>& out) {
  const std::string_view window = buffered_before_end_mark();
  if (window.empty()) return;
  const char* const start = window.data();
  const char* const e = start + window.size();
  const char* p = start;
  const char* committed = start;
  for (;;) {
    std::int32_t low, high;
    if (!(p = plain_number(skip_blanks(p, e), e, low))) break;
    if (!(p = plain_number(skip_blanks(p, e), e, high))) break;
    // The text ends at LF or at a CR right before it. Any other CR is
    // dropped by the full rules; leave such a text to them.
    const char* const text_end = find_cr_or_lf(p, e);
    if (text_end == e || (*text_end == '\r' && (text_end + 1 == e || text_end[1] != '\n'))) break;
    out.push_back({low, high, std::string_view(p, static_cast<std::size_t>(text_end - p))});
    // The line end stays unread, as read_region_text leaves it.
    committed = p = text_end;
  }
  stream_.consume(static_cast<std::size_t>(committed - start));
}

}  // namespace pevro
