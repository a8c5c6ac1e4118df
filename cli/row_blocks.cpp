#include "row_blocks.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <cstring>
#include <limits>

#include "byte_words.h"
#include "string_source.h"

namespace pevro::cli {
namespace {

// No early stop: the block's rows are written out later, in order.
constexpr std::size_t kNoFlush = std::numeric_limits<std::size_t>::max();

// How much of `lines` (whole lines) goes into a block that holds `bytes`
// and `rows` so far: as many lines as the block has room for, and at least
// one in an empty block. `taken` is how many lines that is.
std::size_t lines_that_fit(std::string_view lines, std::size_t bytes, std::size_t rows, const BlockSize& size,
                           std::size_t& taken) {
  taken = 0;
  const std::size_t room_bytes = size.bytes > bytes ? size.bytes - bytes : 0;
  const std::size_t room_rows = size.rows() > rows ? size.rows() - rows : 0;
  const std::string_view window = lines.substr(0, std::min(lines.size(), room_bytes));
  std::size_t cut = byte_words::after_nth(window, '\n', room_rows, taken);
  if (cut == std::string_view::npos) {
    const void* last_lf = ::memrchr(window.data(), '\n', window.size());
    cut = last_lf ? static_cast<std::size_t>(static_cast<const char*>(last_lf) - window.data()) + 1 : 0;
  }
  if (cut == 0 && bytes == 0 && rows == 0) {
    cut = static_cast<std::size_t>(static_cast<const char*>(std::memchr(lines.data(), '\n', lines.size())) -
                                   lines.data()) +
          1;
    taken = 1;
  }
  return cut;
}

}  // namespace

bool LineBlocks::next(RowBlock& block) {
  block.clear();
  block.first_line = lines_ + 1;
  std::size_t rows = 0;
  for (;;) {
    // What has been read is handed out before reading more, which may wait
    // for a writer that waits for these rows' answers.
    if (pending_.empty() && !block.empty()) return true;
    if (pending_.empty() && !input_.next_lines(pending_)) {
      // No whole line in LineInput's block: the next line is read alone.
      std::string_view line;
      const LineInput::Read read = input_.next(line);
      if (read == LineInput::Read::kEnd) return !block.empty();
      if (read == LineInput::Read::kTooLong) {
        block.tail = RowBlock::Tail::kTooLong;
      } else {
        block.tail = RowBlock::Tail::kLine;
        block.tail_text.assign(line);
      }
      block.tail_line = ++lines_;
      return true;
    }
    std::size_t taken = 0;
    const std::size_t cut = lines_that_fit(pending_, block.rows.size(), rows, size_, taken);
    block.rows.append(pending_.substr(0, cut));
    pending_.remove_prefix(cut);
    rows += taken;
    lines_ += taken;
    if (!pending_.empty()) return true;  // full
  }
}

// A block's rows as its input gave them: its whole lines, or its records
// read again by a reader of their own, then the row after them.
class BlockRows final : public RowSource {
 public:
  BlockRows(RowSource& rows, RowsIn tail) : rows_(rows), tail_(tail) {}
  RowsIn next(bool lines_welcome) override {
    if (const RowsIn in = rows_.next(lines_welcome); in.kind != RowsIn::Kind::kEnd) return in;
    const RowsIn tail = tail_;
    tail_ = {};
    return tail;
  }
  void took(std::size_t bytes, std::size_t lines) override { rows_.took(bytes, lines); }

 private:
  RowSource& rows_;
  RowsIn tail_;
};

void LineBlocks::answer(RowAnswerer& answerer, const RowBlock& block, std::string& out,
                        std::string& diagnostics) const {
  TextLines lines(block.rows, block.first_line);
  RowsIn tail;
  if (block.tail == RowBlock::Tail::kLine) {
    tail = {.kind = RowsIn::Kind::kQuery, .text = block.tail_text, .line = block.tail_line};
  } else if (block.tail == RowBlock::Tail::kTooLong) {
    tail = {.kind = RowsIn::Kind::kTooLong, .line = block.tail_line};
  }
  BlockRows rows(lines, tail);
  while (answerer.answer_next(rows, out, diagnostics, kNoFlush)) {
  }
}

bool TableBlocks::next(RowBlock& block) {
  block.clear();
  block.records_before = records_;
  std::size_t rows = 0;
  for (;;) {
    // As with lines, rows read are handed out before a read that may wait
    // for a writer that waits for these rows' answers; a read that will
    // not wait goes on filling the block.
    if (!block.empty() && reader_.all_given() && reader_.read_may_wait()) return true;
    std::size_t first_line = 0;
    const std::string_view lines = reader_.plain_lines(first_line);
    if (!lines.empty()) {
      if (block.rows.empty()) block.first_line = first_line;
      std::size_t taken = 0;
      const std::size_t cut = lines_that_fit(lines, block.rows.size(), rows, size_, taken);
      block.rows.append(lines.substr(0, cut));
      reader_.consume_plain_lines(cut, taken);
      rows += taken;
      records_ += taken;
      if (cut < lines.size()) return true;  // full
      continue;
    }
    // The same before a record that runs past the bytes read.
    if (!block.empty() && !reader_.line_end_buffered() && reader_.read_may_wait()) return true;
    if (!reader_.next(record_)) return !block.empty();
    ++records_;
    if (record_.too_long) {
      block.tail = RowBlock::Tail::kTooLong;
      block.tail_line = record_.line;
      if (block.rows.empty()) block.first_line = record_.line;
      return true;
    }
    if (block.rows.empty()) block.first_line = record_.line;
    const std::string_view bytes = reader_.last_record_bytes();
    block.rows.append(bytes);
    // A record without quotes or CR (but before its LF) is such a line too,
    // as the one that runs past the reader's buffer mostly is.
    const std::string_view text = bytes.substr(0, bytes.size() - (bytes.ends_with("\r\n") ? 2 : bytes.ends_with('\n') ? 1 : 0));
    if (!bytes.ends_with('\n') || byte_words::find_any(text, 0, '"', '\r') != std::string_view::npos) block.plain = false;
    ++rows;
    if (block.rows.size() >= size_.bytes || rows >= size_.rows()) return true;
  }
}

void TableBlocks::answer(RowAnswerer& answerer, const RowBlock& block, std::string& out,
                         std::string& diagnostics) const {
  if (block.plain && block.tail == RowBlock::Tail::kNone) {
    TextLines lines(block.rows, block.first_line);
    while (answerer.answer_next(lines, out, diagnostics, kNoFlush, column_)) {
    }
    return;
  }
  StringSource source(block.rows, std::max<std::size_t>(block.rows.size(), 1));
  CsvReader reader(source, block.rows.size(), dialect_, max_row_bytes_);
  reader.start_inside_table(block.first_line);
  TableRows records(reader);
  // As the reader gives a record refused for its length: no text, one
  // empty field, the limit as its problem.
  CsvRecord too_long;
  const std::string problem = too_long_row_text(max_row_bytes_);
  RowsIn tail;
  if (block.tail == RowBlock::Tail::kTooLong) {
    too_long.fields.assign(1, std::string_view());
    too_long.field_starts.assign(1, 0);
    too_long.line = block.tail_line;
    too_long.problem = problem;
    too_long.too_long = true;
    tail = {.kind = RowsIn::Kind::kRecord, .record = &too_long};
  }
  BlockRows rows(records, tail);
  while (answerer.answer_next(rows, out, diagnostics, kNoFlush, column_)) {
  }
}

}  // namespace pevro::cli
