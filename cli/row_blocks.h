// A run's input cut into blocks of whole rows, for answering the blocks on
// several threads, and each block's rows read back as the whole input
// would have given them. A block holds the rows' bytes as they stand in
// the input, so its rows are read by the same readers, with the same
// rules, as the run's own: lines by LineInput's, tables by CsvReader's,
// which also decides where a record ends (a quoted field may hold line
// breaks, and a stray quote or an unclosed one ends a record where the
// reader says it does). A row too long to hold is not held: it ends its
// block, standing for itself.
#pragma once

#include <cstddef>
#include <string>

#include "csv_reader.h"
#include "line_input.h"
#include "row_answerer.h"

namespace pevro::cli {

struct RowBlock {
  // A row after `rows`, answered by itself: none, a line LineInput read
  // alone (it did not lie whole in one of its blocks; its line end is
  // already off), or a row refused for its length.
  enum class Tail { kNone, kLine, kTooLong };

  // Whole rows, each with its line end (the input's last may have none).
  std::string rows;
  // The input line the first of `rows` starts on, counting from 1.
  std::size_t first_line = 1;
  // A table's records before the block, its header included.
  std::size_t records_before = 0;
  Tail tail = Tail::kNone;
  std::string tail_text;      // kLine: the line
  std::size_t tail_line = 0;  // the line the tail row starts on
  // A table's block whose rows are all quote-free lines, each a record as
  // it stands: answered as lines, with no reader of its own.
  bool plain = true;

  bool empty() const { return rows.empty() && tail == Tail::kNone; }
  void clear() {
    rows.clear();
    first_line = 1;
    records_before = 0;
    tail = Tail::kNone;
    tail_text.clear();
    tail_line = 0;
    plain = true;
  }
};

// How large a block grows: `bytes` of rows, or a sixteenth as many rows
// (short rows cost more to answer than their bytes say, and a row's output
// is at most a few hundred bytes more than its input), but never less
// than one row.
struct BlockSize {
  std::size_t bytes = 128 << 10;  // at least 1
  constexpr std::size_t rows() const { return bytes / 16 > 0 ? bytes / 16 : 1; }
};

class RowBlocks {
 public:
  virtual ~RowBlocks() = default;
  // Fills `block` with the next rows; false when the input has none left.
  // Throws what reading the input throws, `block` then holding the whole
  // rows read before the failure.
  virtual bool next(RowBlock& block) = 0;
  // Answers a block's rows as the run answers them, `answerer` already
  // resumed where the block starts.
  virtual void answer(RowAnswerer& answerer, const RowBlock& block, std::string& out,
                      std::string& diagnostics) const = 0;
};

// Lines of the tab-separated and JSON modes.
class LineBlocks final : public RowBlocks {
 public:
  LineBlocks(LineInput& input, BlockSize size) : input_(input), size_(size) {}
  bool next(RowBlock& block) override;
  void answer(RowAnswerer& answerer, const RowBlock& block, std::string& out,
              std::string& diagnostics) const override;

 private:
  LineInput& input_;
  BlockSize size_;
  std::string_view pending_;  // whole lines LineInput gave, not yet in a block
  std::size_t lines_ = 0;     // lines read so far
};

// A table's records, after its header and first row, which the run reads
// itself (`records_before` of them) from the same reader. The reader reads
// a block's size at a time from then on: a read of several blocks' bytes
// in one turn at the input held the other threads waiting for it.
class TableBlocks final : public RowBlocks {
 public:
  TableBlocks(CsvReader& reader, std::size_t records_before, std::size_t column, BlockSize size)
      : reader_(reader),
        dialect_(reader.dialect()),
        max_row_bytes_(reader.max_record_bytes()),
        size_(size),
        records_(records_before),
        column_(column) {
    reader_.read_in_pieces_of(size_.bytes);
  }
  bool next(RowBlock& block) override;
  void answer(RowAnswerer& answerer, const RowBlock& block, std::string& out,
              std::string& diagnostics) const override;

 private:
  CsvReader& reader_;  // the run's thread's alone
  // What the blocks' own readers read by, on the answering threads.
  CsvDialect dialect_;
  std::size_t max_row_bytes_;
  BlockSize size_;
  std::size_t records_;
  std::size_t column_;
  CsvRecord record_;
};

}  // namespace pevro::cli
