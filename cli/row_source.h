// Where the answerer takes its rows from, its one way in (row_answerer.h):
// the lines of the line modes, a table's records, the NUMBER arguments,
// and the blocks cut for threads (row_blocks.h) all give their rows as a
// RowSource, and RowAnswerer::answer_next takes whatever comes next.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "csv_reader.h"
#include "line_input.h"

namespace pevro::cli {

// The next rows of an input.
struct RowsIn {
  enum class Kind {
    kEnd,      // no more
    kLines,    // whole lines in `text`, each ending in LF, the first on line `line` + 1
    kQuery,    // one query, `text`, on line `line` (0: a NUMBER argument)
    kTooLong,  // one line on line `line`, refused for its length without its bytes
    kRecord,   // one record of a table, `record`
  };
  Kind kind = Kind::kEnd;
  std::string_view text{};
  std::size_t line = 0;
  const CsvRecord* record = nullptr;
};

class RowSource {
 public:
  virtual ~RowSource() = default;
  // The next rows; valid until the next call. A table has its runs of
  // lines taken only once its width is known: `lines_welcome` says whether
  // they are.
  virtual RowsIn next(bool lines_welcome) = 0;
  // After kLines: the answerer took the first `bytes` of them, `lines`
  // lines; the rest comes again.
  virtual void took(std::size_t bytes, std::size_t lines) = 0;
};

// Queries one by one: the NUMBER arguments (`first_line` 0), or lines
// counted from `first_line`, one longer than `max_bytes` refused for it.
class QueryRows final : public RowSource {
 public:
  explicit QueryRows(const std::vector<std::string>& queries, std::size_t first_line = 0,
                     std::size_t max_bytes = std::string::npos)
      : queries_(queries), first_line_(first_line), max_bytes_(max_bytes) {}
  RowsIn next(bool lines_welcome) override;
  void took(std::size_t, std::size_t) override {}

 private:
  const std::vector<std::string>& queries_;
  std::size_t first_line_;
  std::size_t max_bytes_;
  std::size_t next_ = 0;
};

// Whole lines held in memory (a block's), the first on line `first_line`.
class TextLines final : public RowSource {
 public:
  explicit TextLines(std::string_view lines, std::size_t first_line = 1) : lines_(lines), before_(first_line - 1) {}
  RowsIn next(bool lines_welcome) override;
  void took(std::size_t bytes, std::size_t lines) override {
    lines_.remove_prefix(bytes);
    before_ += lines;
  }

 private:
  std::string_view lines_;
  std::size_t before_;
};

// The lines of an input, as LineInput reads them: runs of whole lines, and
// a line read by itself where a block holds none.
class LineRows final : public RowSource {
 public:
  explicit LineRows(LineInput& input) : input_(input) {}
  RowsIn next(bool lines_welcome) override;
  void took(std::size_t bytes, std::size_t lines) override {
    pending_.remove_prefix(bytes);
    lines_ += lines;
  }

 private:
  LineInput& input_;
  std::string_view pending_;
  std::size_t lines_ = 0;  // lines given so far
};

// A table's records, as CsvReader reads them: runs of quote-free lines
// where they are welcome (unless `lines` is off: record by record), else
// one record.
class TableRows final : public RowSource {
 public:
  explicit TableRows(CsvReader& reader, bool lines = true) : reader_(reader), lines_(lines) {}
  RowsIn next(bool lines_welcome) override;
  void took(std::size_t bytes, std::size_t lines) override { reader_.consume_plain_lines(bytes, lines); }

 private:
  CsvReader& reader_;
  bool lines_;
  CsvRecord record_;
};

}  // namespace pevro::cli
