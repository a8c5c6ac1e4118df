#include "check/raw_cursor.h"

#include <algorithm>

#include "check/rules.h"
#include "range_reader.h"

namespace pevro::tools {

void RawCursor::advance_to(std::uint64_t target) {
  while (pos_ < target) {
    std::size_t n = stream_.available();
    if (n == 0) return;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, target - pos_));
    take(stream_.data(), n);
    stream_.consume(n);
  }
}

void RawCursor::finish() {
  for (std::size_t n; (n = stream_.available()) != 0;) {
    take(stream_.data(), n);
    stream_.consume(n);
  }
  if (!mark_seen_) return;
  if (std::optional<Finding> f = after_eof_mark(mark_line_, bytes_after_mark_, text_after_mark_)) emit_(*f);
}

std::string RawCursor::token(std::uint64_t from) const {
  std::string out;
  std::uint64_t start = pos_ > kMaxNumberToken ? pos_ - kMaxNumberToken : 0;
  if (start < from) start = from;
  for (std::uint64_t p = start; p < pos_; ++p) {
    unsigned char c = static_cast<unsigned char>(ring_[p % ring_.size()]);
    if (c <= 0x20) {
      out.clear();
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void RawCursor::take(const char* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    ring_[pos_ % ring_.size()] = static_cast<char>(c);
    ++pos_;
    if (mark_seen_) {
      ++bytes_after_mark_;
      if (c > 0x20) text_after_mark_ = true;
      continue;
    }
    if (c == kEndOfFileMark) {
      mark_seen_ = true;
      mark_line_ = line_;
      pending_cr_ = false;  // nothing follows it that it could join
      continue;
    }
    if (pending_cr_ && c != '\n') emit_(lone_cr(cr_line_, cr_in_region_, c == '\r'));
    pending_cr_ = c == '\r';
    if (pending_cr_) {
      cr_line_ = line_;
      cr_in_region_ = in_region_;
    }
    if (c == '\n') ++line_;
  }
}

}  // namespace pevro::tools
