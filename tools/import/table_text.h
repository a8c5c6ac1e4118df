// A table's bytes as UTF-8 text, a block at a time, for the CSV reader: a
// UTF-8 byte order mark dropped, and text that is not UTF-8 read as
// GB18030 (which holds GBK and code page 936's pairs), the form
// spreadsheets on Chinese Windows save in.
//
// Read automatically, a table is UTF-8 when all of it is and GB18030
// otherwise, as if it had been looked at whole first. A stream cannot be
// looked at whole without being held, so the text is given out as UTF-8
// until the first byte that is not; from there it turns to GB18030, which
// reads everything before the same way when that was ASCII. When it was not,
// the text stops and asks to be read again from the start as GB18030
// (needs_reading_again()), which the caller can do for a file and not for
// a pipe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "byte_source.h"
#include "common/failure.h"
#include "input_encoding.h"

namespace pevro::tools {

class TableText final : public ByteSource {
 public:
  // `raw` is read from where it stands. Its reads may throw IoFailure, which
  // read() passes on. `known_not_utf8`: an automatic reading that already
  // knows (from an earlier one) that the text is not UTF-8, and reads it as
  // GB18030 from the start.
  // `block`: how much is asked of `raw` at a time.
  TableText(ByteSource& raw, InputEncoding encoding, bool known_not_utf8 = false, std::size_t block = 1 << 16);

  // 0 at the end of the text, and where the text stops early: at a byte
  // GB18030 cannot read (failure()), or to be read again from the start
  // (needs_reading_again()).
  std::size_t read(char* buffer, std::size_t size) override;
  void close() override {}

  // Whether the bytes are being read as GB18030.
  bool read_as_gb18030() const { return gb18030_; }
  // The line of the first byte that is not UTF-8, read automatically; 0
  // while there is none (and when GB18030 was asked for).
  std::uint64_t first_non_utf8_line() const { return first_non_utf8_line_; }
  // Why the text stopped: a byte that neither encoding reads, with its line.
  const std::optional<Failure>& failure() const { return failure_; }
  // The text stopped at the first byte that is not UTF-8 because text
  // before it, already given out as UTF-8, was not ASCII.
  bool needs_reading_again() const { return needs_reading_again_; }

 private:
  // Reads the next block and decodes what of it can be; false when the text
  // ends or stops.
  bool decode_more();
  // Decodes `pending_` as GB18030 into `out_` as far as it can.
  void decode_gb18030();
  // Drops the first `n` bytes of pending_, counting their lines.
  void consume_pending(std::size_t n);
  void stop_at_undecodable(std::size_t at, bool cut_short);

  ByteSource& raw_;
  InputEncoding encoding_;
  bool gb18030_;
  bool raw_ended_ = false;
  bool stopped_ = false;
  bool bom_checked_ = false;
  bool gave_non_ascii_ = false;  // UTF-8 other than ASCII was given out
  std::vector<char> block_;      // what one read of `raw_` gives
  std::string pending_;          // bytes read, not yet decoded
  std::uint64_t pending_line_ = 1;  // the line pending_ starts on
  std::string out_;              // decoded, not yet given out
  std::size_t out_pos_ = 0;
  std::uint64_t first_non_utf8_line_ = 0;
  std::optional<Failure> failure_;
  bool needs_reading_again_ = false;
};

}  // namespace pevro::tools
