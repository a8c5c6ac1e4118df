// Reads RFC 4180 CSV records in large blocks: quoted fields with doubled
// quotes, delimiters and line breaks inside them, CR LF or LF between
// records, a UTF-8 byte order mark at the start dropped, and any one-byte
// delimiter, so TSV and the semicolons of some spreadsheets read the same
// way. Bytes are passed through as they are; any encoding whose multi-byte
// characters never use the bytes of '"', the delimiter, CR or LF reads
// correctly: UTF-8 with any ASCII delimiter, GBK and GB18030 with one below
// 0x40 and not a digit (comma, tab, semicolon), since their later bytes
// are digits or 0x40 and above.
//
// Made for both front ends: pevro-lookup --csv reads standard input a
// block at a time; a reader of a whole table, as pevro-data import is,
// names a problem by the line and column of the field it lies in.
//
// Memory stays bounded whatever the input: a record longer than the limit
// (kMaxRowBytes unless told otherwise) is given as one record with a
// problem that names the limit, one empty field and no text; its bytes are
// passed over to the first line end at or after the limit, and the next
// record starts after it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "input_limits.h"

namespace pevro {

// How a table is written.
struct CsvDialect {
  // The byte between fields. Not '"', CR or LF.
  char delimiter = ',';
  // Whether a double quote at the start of a field quotes it. Off, every
  // byte is text: TSV as tools that never quote write it.
  bool quotes = true;
  // Whether spaces before an opening quote and after a closing one are
  // dropped, as in hand-written tables ("a", "b"). RFC 4180 has them
  // text, which makes such a field a bare one with quotes in it.
  bool spaces_around_quotes = false;
};

// Where a byte stands in the input, both counting from 1; the column in
// characters of UTF-8, a byte that does not decode counting as one.
struct CsvPosition {
  std::size_t line = 0;
  std::size_t column = 0;
};

struct CsvRecord {
  // Valid until the reader's next call.
  std::vector<std::string_view> fields;
  // Where each field's value starts in `text` (after an opening quote).
  std::vector<std::size_t> field_starts;
  // The record's bytes as they stand in the input, without its line end.
  std::string_view text;
  // The input line the record starts on, counting from 1.
  std::size_t line = 0;
  // Empty for a well-formed record; otherwise why it is not, and the fields
  // hold the reader's best reading of it.
  std::string_view problem;
  // Set when the problem is the record's length: it has no text then.
  bool too_long = false;

  // Whether the field was quoted: its spaces are its own, not padding.
  bool quoted(std::size_t field) const {
    // Only a quoted field's value starts right after a quote: a bare one
    // starts the record or follows a delimiter.
    return field_starts[field] > 0 && text[field_starts[field] - 1] == '"';
  }
  // Where byte `offset` of field `field`'s value stands in the input (for
  // a well-formed record: a doubled quote is two bytes of the input).
  CsvPosition position(std::size_t field, std::size_t offset = 0) const;
};

class CsvReader {
 public:
  explicit CsvReader(ByteSource& source, std::size_t block_size = 1 << 20, CsvDialect dialect = {},
                     std::size_t max_record_bytes = kMaxRowBytes);

  // False at the end of the input. A final line end adds no record; an empty
  // line is a record with one empty field. Throws what the source throws.
  bool next(CsvRecord& record);

  // The longest record read whole: its bytes without its line end.
  std::size_t max_record_bytes() const { return max_record_; }

  // Right after next() gave a record with a problem that spans lines (a
  // stray quote opens a field that swallows the lines after it, up to the
  // next quote or the end of the input): takes back all of it but its
  // first line, so the next record starts on the line after. A reader that
  // names problems by line loses no row to one stray quote this way.
  void reread_after_first_line(const CsvRecord& record);

  // The records at the front of the buffered input that hold no quote, as
  // whole lines up to and with the last one's LF, without reading more than
  // the first block; empty when there are none (the next record is quoted
  // or runs past the buffer, or the input has ended), and next() then reads.
  // Each such line is one record: its fields split at every delimiter, a CR
  // right before the LF not part of it. `first_line` is the first one's
  // line number. Batches take their rows this way, a block at a time; a
  // line longer than max_record_bytes() may be among them, and the caller
  // refuses it as next() would.
  std::string_view plain_lines(std::size_t& first_line);
  // Passes over the first `lines` lines, `bytes` bytes, of plain_lines().
  void consume_plain_lines(std::size_t bytes, std::size_t lines) {
    pos_ += bytes;
    line_ += lines;
  }

  // A table cut into blocks of whole records, each read again by a reader
  // of its own (pevro-lookup's threads), reads as the whole table does:
  // the records' bytes come from here, and the block's reader starts where
  // the block stands.
  //
  // The bytes of the record next() gave last, as they stand in the input,
  // its line end included; valid until the next call. Not for a record
  // refused for its length, whose bytes are not held.
  std::string_view last_record_bytes() const {
    return std::string_view(buffer_).substr(record_start_, pos_ - record_start_);
  }
  // Whether a line end lies in the bytes read but not yet given, so that
  // the next record may need no more reading.
  bool line_end_buffered() const { return buffer_.find('\n', pos_) != std::string::npos; }
  // Whether every byte read has been given, so that the next record needs
  // a read, which may wait for a writer.
  bool all_given() const { return pos_ == buffer_.size() && !skipping_; }
  // Whether a read may wait for the input's writer (a pipe or terminal
  // whose writer paused); never for a regular file, nor after the end.
  bool read_may_wait() { return !eof_ && !source_.ready(); }
  // Reads from now on take `bytes` at a time (at least 16): a caller that
  // takes a block of about that size at a time, on turns with other
  // threads, then pays for about one read in each turn rather than for a
  // read of several blocks in one turn while the other threads wait.
  void read_in_pieces_of(std::size_t bytes) { block_size_ = std::max<std::size_t>(bytes, 16); }
  // Before the first read: the input is a part of a table that starts on
  // line `line` at the start of a record, so no byte order mark is dropped.
  void start_inside_table(std::size_t line) {
    line_ = line;
    started_ = true;
  }

  const CsvDialect& dialect() const { return dialect_; }

 private:
  struct FieldSpan {
    bool in_scratch;
    std::size_t offset;  // in the buffer or in scratch_
    std::size_t size;
    std::size_t start;   // in the buffer: where the value starts in the input
  };
  enum class Parse { kRecord, kNeedMore };

  Parse parse(CsvRecord& record);
  // Gives the record at pos_, whose bytes run past the limit, as a refused
  // one, and starts passing over the rest of it.
  void refuse_too_long(CsvRecord& record);
  // Passes over bytes up to and with the next LF; false while the buffer
  // ends first.
  bool skip_to_line_end();
  // Reads at least `at_least` more bytes unless the input ends first.
  void read_more(std::size_t at_least);
  // The first delimiter or LF at or after `from`, or npos.
  std::size_t find_separator(std::string_view text, std::size_t from) const;

  ByteSource& source_;
  std::size_t block_size_;
  CsvDialect dialect_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  bool started_ = false;
  std::size_t line_ = 1;
  std::size_t record_start_ = 0;  // the last record's offset in the buffer
  // The first quote at or after pos_ in the buffer (its size: none), for
  // plain_lines(); unknown after the buffer changes.
  std::size_t quote_at_ = 0;
  bool quote_known_ = false;
  std::size_t max_record_;
  bool skipping_ = false;  // passing over the rest of a record too long to read
  std::string too_long_problem_;
  std::string scratch_;  // fields whose doubled quotes had to be undone
  std::vector<FieldSpan> spans_;
};

}  // namespace pevro
