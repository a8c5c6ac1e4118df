// Reads RFC 4180 CSV records in large blocks: quoted fields with doubled
// quotes, commas and line breaks inside them, CR LF or LF between records,
// a UTF-8 byte order mark at the start dropped. Bytes are passed through as
// they are; any encoding whose multi-byte characters never use the bytes of
// '"', ',', CR or LF (UTF-8, GBK, GB18030) reads correctly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"

namespace pevro::cli {

struct CsvRecord {
  // Valid until the reader's next call.
  std::vector<std::string_view> fields;
  // The record's bytes as they stand in the input, without its line end.
  std::string_view text;
  // The input line the record starts on, counting from 1.
  std::size_t line = 0;
  // Empty for a well-formed record; otherwise why it is not, and the fields
  // hold the reader's best reading of it.
  std::string_view problem;
};

class CsvReader {
 public:
  explicit CsvReader(ByteSource& source, std::size_t block_size = 1 << 20);

  // False at the end of the input. A final line end adds no record; an empty
  // line is a record with one empty field. Throws what the source throws.
  bool next(CsvRecord& record);

  // The records at the front of the buffered input that hold no quote, as
  // whole lines up to and with the last one's LF, without reading more than
  // the first block; empty when there are none (the next record is quoted
  // or runs past the buffer, or the input has ended), and next() then reads.
  // Each such line is one record: its fields split at every comma, a CR
  // right before the LF not part of it. `first_line` is the first one's
  // line number. Batches take their rows this way, a block at a time.
  std::string_view plain_lines(std::size_t& first_line);
  // Passes over the first `lines` lines, `bytes` bytes, of plain_lines().
  void consume_plain_lines(std::size_t bytes, std::size_t lines) {
    pos_ += bytes;
    line_ += lines;
  }

 private:
  struct FieldSpan {
    bool in_scratch;
    std::size_t offset;
    std::size_t size;
  };
  enum class Parse { kRecord, kNeedMore };

  Parse parse(CsvRecord& record);
  // Reads at least `at_least` more bytes unless the input ends first.
  void read_more(std::size_t at_least);

  ByteSource& source_;
  std::size_t block_size_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  bool started_ = false;
  std::size_t line_ = 1;
  std::string scratch_;  // fields whose doubled quotes had to be undone
  std::vector<FieldSpan> spans_;
};

// Appends one field in CSV form: quoted, with quotes doubled, only when it
// holds a comma, quote, CR or LF, or starts with U+FEFF.
void append_csv_field(std::string& out, std::string_view field);

}  // namespace pevro::cli
