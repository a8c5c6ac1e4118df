// An input's text as UTF-8, a block at a time, for a reader that takes the
// text whole (import's CSV reader), in the encoding the opening settled or
// left open (input_verdict.h), by the rule of encoding_rule.h: GB18030
// decoded, UTF-8 passed on, and open text settled by its first line that
// is not ASCII, judged whole as the opening's lines are (so where a block
// ends never changes the verdict).
//
// Text settled as UTF-8 (by what it showed) that turns out not to be stops
// there and asks to be read again from the start as GB18030
// (needs_reading_again()): text already given out was read as UTF-8, and
// read as GB18030, as the whole text is, it may say otherwise. The caller
// can do that for a file and not for a pipe (text_input.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "byte_source.h"
#include "encoding_rule.h"

namespace pevro {

// Where text stops being readable: a byte that neither encoding reads.
struct TextFault {
  std::string message;
  std::uint64_t line = 0;
};

class DecodedText final : public ByteSource {
 public:
  enum class Mode {
    kAsIs,   // UTF-8 named or marked, or UTF-16 made UTF-8: a field that is not UTF-8 is refused by itself
    kByRule  // settled or open as `settled` says
  };
  // `raw` is read from where it stands, its byte order mark already
  // passed; its reads may throw IoFailure, which read() passes on. `block`:
  // how much is asked of `raw` at a time.
  DecodedText(ByteSource& raw, Mode mode, std::optional<InputEncoding> settled, std::size_t block = 1 << 16);

  // 0 at the end of the text, and where the text stops early: at a byte
  // GB18030 cannot read (fault()), or to be read again (needs_reading_again()).
  std::size_t read(char* buffer, std::size_t size) override;
  void close() override {}

  // Whether the bytes are being read as GB18030.
  bool read_as_gb18030() const { return rule_.settled() == InputEncoding::kGbk; }
  // The line of the first byte that is not UTF-8, where open text turned to
  // GB18030 or UTF-8 text stopped; 0 while there is none.
  std::uint64_t first_non_utf8_line() const { return first_non_utf8_line_; }
  const std::optional<TextFault>& fault() const { return fault_; }
  bool needs_reading_again() const { return needs_reading_again_; }

 private:
  // Reads the next block and decodes what of it can be; false when the text
  // ends or stops.
  bool decode_more();
  // While the encoding is open: gives out the ASCII lines pending, and
  // settles the encoding on the first line that is not ASCII once it is
  // whole; false while that line waits for more.
  bool settle_on_first_other_line();
  // The line of pending_[at].
  std::uint64_t line_of(std::size_t at) const;
  // Decodes `pending_` as GB18030 into `out_` as far as it can.
  void decode_gb18030();
  // Drops the first `n` bytes of pending_, counting their lines.
  void consume_pending(std::size_t n);
  void stop_at_undecodable(std::size_t at, bool cut_short);

  ByteSource& raw_;
  Mode mode_;
  EncodingRule rule_;
  bool raw_ended_ = false;
  bool stopped_ = false;
  std::vector<char> block_;         // what one read of `raw_` gives
  std::string pending_;             // bytes read, not yet decoded
  std::uint64_t pending_line_ = 1;  // the line pending_ starts on
  std::string out_;                 // decoded, not yet given out
  std::size_t out_pos_ = 0;
  std::uint64_t first_non_utf8_line_ = 0;
  std::optional<TextFault> fault_;
  bool needs_reading_again_ = false;
};

}  // namespace pevro
