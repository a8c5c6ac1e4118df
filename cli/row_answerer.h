// One input row in, one output row out: the text decoded, the number
// normalised when asked, looked up, and printed, and the row counted. The
// command line feeds it; the benchmarks call it directly with output going
// to a string.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "answer_printer.h"
#include "indexed_lookup.h"
#include "csv_reader.h"
#include "input_encoding.h"
#include "input_limits.h"
#include "row_decoder.h"
#include "row_source.h"
#include "run_counts.h"

namespace pevro::cli {

struct RowSettings {
  Format format = Format::kTsv;
  bool normalize = false;
  // Nothing: the plain mode's bytes, queried as they are and echoed with
  // U+FFFD for what is not UTF-8. kUtf8 or kGbk: the encoding the input was
  // decided to be in; kAuto: the first row that is not ASCII decides.
  std::optional<InputEncoding> encoding;
  // The rows are UTF-16 turned UTF-8 (see RowDecoder).
  bool from_utf16 = false;
  // A table's delimiter, in and out.
  char delimiter = ',';
  // A longer row is refused.
  std::size_t max_row_bytes = kMaxRowBytes;
  // How messages name the input: "stdin" or the file's name.
  std::string source = "stdin";
  // A table without a header still gets one, naming its columns "column 1"
  // and so on, before its first row (a workbook's header row).
  bool name_headerless_columns = false;
  // A table's header row is written out with the answer's names; off, it
  // is read (it names the columns and sets the table's width) and left out,
  // as each block of a table cut up for several machines carries it.
  bool header_in_output = true;
  // The table's rows go to a workbook, which shows bytes that do not decode
  // as \xHH itself: they are passed on as they came, where CSV gets U+FFFD.
  bool undecoded_as_bytes = false;
};

class RowAnswerer {
 public:
  RowAnswerer(const IndexedLookup& lookup, const RowSettings& settings);

  // Where a block of rows stands in its input, for answering it apart from
  // the rows before it, by another answerer (on another thread): the
  // table's width and whether a header gave it, and the encoding the rows
  // before it decided (nothing while they were ASCII: such a block's rows
  // answer alike whatever the encoding, as long as they are ASCII too).
  struct Resume {
    std::size_t width = 0;
    bool header_given = false;
    std::optional<InputEncoding> encoding;
    std::size_t first_row = 1;  // the record number of the table's first row
  };
  Resume resume_point() const { return {width_, header_given_, decoder_.encoding(), first_row_}; }
  // Goes on from `at`, with `records_before` of a table's records (its
  // header included) before the next row. The counts go on adding up.
  void resume(const Resume& at, std::size_t records_before);
  // Adds another answerer's counts, and its refusals, to this one's.
  void take_in(const RowAnswerer& other);

  // Told where rows ended, for a caller that answers blocks apart and must
  // write them out where row by row would have (parallel_rows.h): after
  // each row, the sizes `out` and `diagnostics` had and whether the row was
  // refused for its length; told a group of rows at a time, in order.
  // Nothing is told while `watcher` is null.
  class RowWatcher {
   public:
    struct RowEnd {
      std::uint32_t out;
      std::uint32_t diagnostics;
      bool too_long;
    };
    virtual ~RowWatcher() = default;
    virtual void rows_answered(std::span<const RowEnd> ends) = 0;
  };
  void watch_rows(RowWatcher* watcher) { watcher_ = watcher; }

  // The one way in for rows: answers what `rows` gives next, a row or a run
  // of lines (each ending in LF, which is not part of the row, nor is a CR
  // before it; in a table each a record split at its delimiters), whose
  // query is field `column` in a table (counting from 0). A query stands as
  // a row of one field in a table. A run of lines stops early, after the
  // row that brings `out` or `diagnostics` to `flush_at` bytes or a row
  // refused for its length, so that a caller can write them out at the
  // same points as row by row; the rest comes again. Returns false at the
  // end of the rows.
  bool answer_next(RowSource& rows, std::string& out, std::string& diagnostics, std::size_t flush_at,
                   std::size_t column = 0);
  // A table's header: decoded, copied to `out` with the answer's column
  // names appended; its width is the table's. Returns its fields (valid
  // until the next call).
  const std::vector<std::string_view>& copy_header(const CsvRecord& record, std::string& out,
                                                   std::string& diagnostics);
  // A record above the table (a title row): counted as a spreadsheet counts
  // rows, and read for the encoding as every row is, but not written.
  // Returns its fields as decoded (valid until the next call).
  const std::vector<std::string_view>& pass_over(const CsvRecord& record);
  // A header the input has none of (a workbook's), with the answer's names.
  void print_header(const std::vector<std::string_view>& names, std::string& out);

  // How many fields come before the answer in a table: the header's, or
  // without one the first row's (at least as many as the number's column
  // needs, which set_minimum_width gives). 0 until known.
  std::size_t table_width() const { return width_; }
  // A table's records so far, its header (or the one a workbook is given)
  // included.
  std::size_t table_records() const { return record_number_; }
  void set_minimum_width(std::size_t width) { minimum_width_ = width; }

  // Whether some row was refused, had no data file or failed to read it.
  bool any_refused() const { return any_refused_; }
  const RunCounts& counts() const { return counts_; }
  // The encoding the rows are read in, once decided.
  std::optional<InputEncoding> encoding() const { return decoder_.encoding(); }

 private:
  IndexedAnswer query(std::string_view text, std::string_view& refusal) const;
  // The one-row calls, without logging the row's end: the calls that take
  // many rows use them and log each row once.
  void answer_one_line(std::string_view query, std::size_t line, std::string& out, std::string& diagnostics);
  void refuse_too_long_line(std::size_t line, std::string& out, std::string& diagnostics);
  void answer_one_record(const CsvRecord& record, std::size_t column, std::string& out, std::string& diagnostics);
  // Answers the lines at the front of `lines` and takes them off (see
  // answer_next); the first is line `line_number` + 1, and `line_number`
  // counts them.
  void answer_lines(std::string_view& lines, std::size_t& line_number, std::string& out, std::string& diagnostics,
                    std::size_t flush_at, std::size_t column);
  static RowWatcher::RowEnd row_end(const std::string& out, const std::string& diagnostics, bool too_long) {
    return {static_cast<std::uint32_t>(out.size()), static_cast<std::uint32_t>(diagnostics.size()), too_long};
  }
  void row_answered(const std::string& out, const std::string& diagnostics, bool too_long) {
    if (!watcher_) return;
    const RowWatcher::RowEnd end = row_end(out, diagnostics, too_long);
    watcher_->rows_answered({&end, 1});
  }
  // The lookup key of a row that prints as its own bytes followed by the
  // answer's columns: a query of ASCII digits that the input check accepts,
  // in a table a row of ASCII without CR, as wide as the table. -1 for any
  // other row.
  std::int32_t plain_row_key(std::string_view text, std::size_t column) const;
  void answer_long_way(std::string_view text, std::size_t line, std::size_t column, std::string& out,
                       std::string& diagnostics);
  // Counts the row and prints it; `reason_kind` groups a refusal whose text
  // varies from row to row.
  void print(PrintedRow& row, std::string_view reason_kind, std::string& out, std::string& diagnostics);
  // "stdin:LINE: " (and "row N: " in a table), or nothing for line 0.
  std::string_view location(std::size_t line);
  // The table's width, from its first row when it has no header (and its
  // header row then, when one is asked for).
  void start_table(std::size_t first_row_fields, std::string& out);
  // Counts a row of the input's first rows (line `line`, 0 for an argument)
  // for the survey in RunCounts; `refused` with the row's fields when it
  // was, and its number's column.
  void survey(std::size_t line, bool refused, std::size_t column = 0);
  // A table row that is not as wide as the table is named on standard error.
  void note_irregular_row(std::size_t fields, std::string_view location, std::string& diagnostics);
  // Fields other than the number's (`column`) that did not decode: counted,
  // and the row named unless `count_only`.
  void note_undecoded_fields(std::size_t column, bool count_only, std::string_view location,
                             std::string& diagnostics);

  const IndexedLookup& lookup_;
  RowSettings settings_;
  AnswerPrinter printer_;
  RowDecoder decoder_;
  std::vector<std::string_view> one_field_;
  std::vector<std::string_view> text_;
  std::vector<std::string> header_text_;  // a header's fields made valid UTF-8
  std::string refusal_;
  std::string too_long_;
  std::string location_;
  CsvRecord line_record_;
  CsvRecord csv_record_;
  std::size_t width_ = 0;
  std::size_t minimum_width_ = 1;
  bool header_given_ = false;
  std::size_t record_number_ = 0;  // a table's records so far, header included
  std::size_t first_row_ = 1;      // the record number of a table's first row after its header
  RunCounts counts_;
  bool any_refused_ = false;
  RowWatcher* watcher_ = nullptr;
};

}  // namespace pevro::cli
