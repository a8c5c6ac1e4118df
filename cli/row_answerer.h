// One input row in, one output row out: the text decoded, the number
// normalised when asked, looked up, and printed. The command line feeds it;
// the benchmarks call it directly with output going to a string.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer_printer.h"
#include "batch_lookup.h"
#include "csv_reader.h"
#include "input_encoding.h"
#include "row_decoder.h"

namespace pevro::cli {

struct RowSettings {
  Format format = Format::kTsv;
  bool normalize = false;
  // Nothing: the plain mode's bytes, queried as they are and echoed with
  // U+FFFD for what is not UTF-8.
  std::optional<InputEncoding> encoding;
};

class RowAnswerer {
 public:
  RowAnswerer(const BatchLookup& lookup, const RowSettings& settings);

  // A query of the tab-separated or JSON output: a number from the command
  // line (`line` 0) or a line of standard input. In CSV output, the query
  // stands as a row of one field.
  void answer_line(std::string_view query, std::size_t line, std::string& out, std::string& diagnostics);
  // Answers the lines at the front of `lines` (each ending in LF, which is
  // not part of the row, nor is a CR before it) as answer_line would, or in
  // CSV as answer_record would with each line a record split at its commas
  // (CsvReader::plain_lines gives such lines), and takes them off; the first
  // is line `line_number` + 1, and `line_number` counts them. Stops early,
  // after the row that brings `out` or `diagnostics` to `flush_at` bytes, so
  // that a caller can write them out at the same points as row by row.
  void answer_lines(std::string_view& lines, std::size_t& line_number, std::string& out, std::string& diagnostics,
                    std::size_t flush_at, std::size_t column = 0);
  // The next rows of CSV input: a block of quote-free lines, as answer_lines
  // takes them, or else one record. Returns false at the end of the input.
  bool answer_csv_rows(CsvReader& reader, std::size_t column, std::string& out, std::string& diagnostics,
                       std::size_t flush_at);
  // A CSV row whose query is in field `column` (counting from 0).
  void answer_record(const CsvRecord& record, std::size_t column, std::string& out, std::string& diagnostics);
  // The CSV header: decoded, copied to `out` with the answer's column names
  // appended. Returns its fields (valid until the next call).
  const std::vector<std::string_view>& copy_header(const CsvRecord& record, std::string& out,
                                                   std::string& diagnostics);

  // Whether some row was refused, had no data file or failed to read it.
  bool any_refused() const { return any_refused_; }

 private:
  BatchAnswer query(std::string_view text, std::string_view& refusal) const;
  // The lookup key of a row that prints as its own bytes followed by the
  // answer's columns: a query of ASCII digits that the input check accepts,
  // in CSV a row of ASCII without CR. -1 for any other row.
  std::int32_t plain_row_key(std::string_view text, std::size_t column) const;
  void answer_long_way(std::string_view text, std::size_t line, std::size_t column, std::string& out,
                       std::string& diagnostics);
  void print(PrintedRow& row, std::string& out, std::string& diagnostics);
  void note_late_switch(std::size_t line, std::string& diagnostics);

  const BatchLookup& lookup_;
  RowSettings settings_;
  AnswerPrinter printer_;
  RowDecoder decoder_;
  std::vector<std::string_view> one_field_;
  std::vector<std::string_view> text_;
  std::string refusal_;
  CsvRecord line_record_;
  CsvRecord csv_record_;
  bool any_refused_ = false;
};

}  // namespace pevro::cli
