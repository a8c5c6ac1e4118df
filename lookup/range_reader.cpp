#include "range_reader.h"

#include <array>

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

}  // namespace

bool RangeReader::at_end() {
  const int c = stream_.peek();
  return c < 0 || c == kEndOfFileMark;
}

bool RangeReader::at_end_of_records() {
  for (;;) {
    const std::size_t avail = stream_.available();
    if (avail == 0) return true;
    const char* p = stream_.data();
    const char* const e = p + avail;
    while (p < e && is_blank(static_cast<unsigned char>(*p))) ++p;
    stream_.consume(static_cast<std::size_t>(p - stream_.data()));
    if (p < e) return static_cast<unsigned char>(*p) == kEndOfFileMark;
  }
}

NumberRead RangeReader::read_number() {
  if (at_end_of_records()) return {};  // the end yields 0, clean

  // The common case: the whole token sits in the buffer, followed by its
  // terminator, so it can be converted in place.
  std::size_t avail = stream_.available();
  const char* p = stream_.data();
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

void RangeReader::read_region_text(std::string* out) {
  for (;;) {
    const std::size_t avail = stream_.available();
    if (avail == 0) return;
    const char* const start = stream_.data();
    const char* const e = start + avail;
    const char* q = start;
    while (q < e && !kRegionStops[static_cast<unsigned char>(*q)]) ++q;
    if (out) out->append(start, q);
    stream_.consume(static_cast<std::size_t>(q - start));
    if (q == e) continue;
    if (*q != '\r') return;  // LF or the end-of-file mark: left unread
    if (stream_.peek_second() == '\n') return;  // CR LF: the CR is left unread
    stream_.skip_one();                          // a lone CR is dropped
  }
}

RangeRecord RangeReader::read_record() {
  RangeRecord record;
  const NumberRead low = read_number();
  const NumberRead high = read_number();
  read_region_text(&record.region);
  record.low = low.value;
  record.high = high.value;
  record.failure = high.ok() ? low.failure : high.failure;
  return record;
}

}  // namespace pevro
