/*
 * Pulls raw blocks into pending_, moves what can be decoded into out_, and hands that out in
 * pieces no larger than the reader asks for. Bytes that cannot be judged yet, such as half a
 * character or an unfinished line, stay in pending_ until another block joins them. Decoded bytes
 * leave through consume_pending(), which keeps pending_line_ right; kAsIs swaps the buffers
 * instead and counts no lines.
 */
#include "decoded_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gb18030_text.h"
#include "input_limits.h"
#include "utf8_text.h"

namespace pevro {
namespace {

// The longest UTF-8 character: a block's end cuts fewer bytes than this off
// a character that is whole once the next block is read.
constexpr std::size_t kLongestUtf8 = 4;

}  // namespace

// A block of 0 is raised to 1, since a read of no bytes would look like the end of `raw_`.
DecodedText::DecodedText(ByteSource& raw, Mode mode, std::optional<InputEncoding> settled, std::size_t block)
    : raw_(raw), mode_(mode), rule_(settled), block_(std::max<std::size_t>(block, 1)) {}

std::size_t DecodedText::read(char* buffer, std::size_t size) {
  // Loops because decode_more() can succeed with nothing decoded, while a line or a character
  // waits for more bytes; returning 0 then would tell the reader the text had ended.
  while (out_pos_ == out_.size()) {
    out_.clear();
    out_pos_ = 0;
    if (!decode_more()) return 0;
  }
  const std::size_t n = std::min(size, out_.size() - out_pos_);
  std::memcpy(buffer, out_.data() + out_pos_, n);
  out_pos_ += n;
  return n;
}

bool DecodedText::decode_more() {
  if (stopped_ || (raw_ended_ && pending_.empty())) return false;
  if (!raw_ended_) {
    const std::size_t got = raw_.read(block_.data(), block_.size());
    pending_.append(block_.data(), got);
    raw_ended_ = got == 0;
  }
  if (mode_ == Mode::kAsIs) {
    // read() has emptied out_, so the swap leaves pending_ empty.
    out_.swap(pending_);
    return true;
  }
  if (!rule_.settled() && !settle_on_first_other_line()) return true;
  if (rule_.settled() == InputEncoding::kUtf8) {
    const std::size_t bad = first_invalid_utf8(pending_);
    // With E4 B8 at the block's end, 2 bytes remain from `bad`, so they wait; once `raw_` has
    // ended, the same bytes are a fault.
    const bool cut_by_block = bad != std::string::npos && !raw_ended_ && pending_.size() - bad < kLongestUtf8;
    if (bad == std::string::npos || cut_by_block) {
      const std::size_t good = bad == std::string::npos ? pending_.size() : bad;
      out_.append(pending_, 0, good);
      consume_pending(good);
      return true;
    }
    first_non_utf8_line_ = line_of(bad);
    needs_reading_again_ = true;
    stopped_ = true;
    return false;
  }
  decode_gb18030();
  return !stopped_;
}

bool DecodedText::settle_on_first_other_line() {
  const auto other = std::find_if(pending_.begin(), pending_.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  // Searches back for the line's start: in "id\nab" followed by C4, the other byte is at 5 and the
  // LF at 2, so line_start is 3; with no LF it is 0.
  const std::size_t line_start =
      other == pending_.end() ? pending_.size()
                              : static_cast<std::size_t>(std::find(std::make_reverse_iterator(other), pending_.rend(), '\n').base() - pending_.begin());
  out_.append(pending_, 0, line_start);  // ASCII, which either encoding reads alike
  consume_pending(line_start);
  if (pending_.empty()) return false;
  // The line is judged whole, as the opening's lines are, so that where a
  // block ends does not change the verdict; a line longer than a row may be
  // is judged on a row's length of it.
  const std::size_t lf = pending_.find('\n');
  if (lf == std::string::npos && !raw_ended_ && pending_.size() <= kMaxRowBytes) return false;
  const std::size_t end = std::min({lf, pending_.size(), kMaxRowBytes});
  const std::string_view line = std::string_view(pending_).substr(0, end);
  const bool whole = end == lf || (end == pending_.size() && raw_ended_);
  const std::size_t bad = first_invalid_utf8(line);
  const bool cut_at_end = !whole && bad != std::string::npos && line.size() - bad < kLongestUtf8;
  if (rule_.read(bad == std::string::npos || cut_at_end ? EncodingRule::Text::kUtf8 : EncodingRule::Text::kOther) ==
      EncodingRule::Reading::kAsGb18030)
    first_non_utf8_line_ = pending_line_;
  return true;
}

std::uint64_t DecodedText::line_of(std::size_t at) const {
  return pending_line_ + static_cast<std::uint64_t>(std::count(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

void DecodedText::decode_gb18030() {
  std::size_t bad = 0;
  bool cut_short = false;
  // Each call decodes from a fresh state, so pending_ must start on a character; `bad` is where
  // one starts, which keeps that true for the next block.
  if (gb18030_to_utf8(pending_, out_, bad, cut_short)) {
    consume_pending(pending_.size());
  } else if (cut_short && !raw_ended_) {
    consume_pending(bad);  // the rest of the character comes with the next block
  } else {
    stop_at_undecodable(bad, cut_short);
  }
}

void DecodedText::consume_pending(std::size_t n) {
  pending_line_ += static_cast<std::uint64_t>(std::count(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n), '\n'));
  pending_.erase(0, n);
}

void DecodedText::stop_at_undecodable(std::size_t at, bool cut_short) {
  char byte[16];
  // The byte is taken before consume_pending() shifts pending_; pending_line_ is read after, when
  // it has counted the lines before the fault.
  std::snprintf(byte, sizeof byte, "byte 0x%02X", static_cast<unsigned char>(pending_[at]));
  consume_pending(at);
  fault_ = TextFault{.message = std::string(cut_short ? "the text ends inside a character at " : "") + byte +
                                " is neither UTF-8 nor GB18030",
                     .line = pending_line_};
  stopped_ = true;
  // Drops what this block decoded before the fault, so later reads give 0 as well.
  out_.clear();
}

}  // namespace pevro
