// pevro-lookup's output formats. Each is one type that knows its header
// row, what a row shows of its input, a found or not found row's answer
// and a refused row's; a new format is one more type (output_formats.cpp),
// its name in Format and its case in make_output_format(). The printer
// (answer_printer.h) renders each place's answer once through its format
// and copies it per row. A new answer column is one more name below and
// its value in the formats that have columns.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "printed_row.h"

namespace pevro::cli {

// kCsv is every table: CSV, TSV and other delimiters, and the rows an
// .xlsx workbook is made of.
enum class Format { kTsv, kJson, kCsv };

// The answer's columns, listed once: the place fields, then the outcome and
// the reason a row was refused (empty for found and not_found).
inline constexpr std::array<std::string_view, 4> kPlaceColumns = {"province", "city", "area_code", "card_type"};
inline constexpr std::string_view kOutcomeColumn = "outcome";
inline constexpr std::string_view kReasonColumn = "reason";
inline constexpr std::size_t kAnswerColumnCount = kPlaceColumns.size() + 2;
// A place's fields in UTF-8, in the order of kPlaceColumns.
using PlaceFields = std::array<std::string_view, kPlaceColumns.size()>;

class OutputFormat {
 public:
  virtual ~OutputFormat() = default;

  // The header row without its end, for a format that has one: the input's
  // header fields, then the answer's column names. Only tables have one.
  virtual void write_header(const std::vector<std::string_view>& input_header, std::string& out) const;
  // What a row shows of its input, before the answer. `shown_input` is the
  // query's text as valid UTF-8.
  virtual void write_echo(const PrintedRow& row, std::string_view shown_input, std::string& out) const = 0;
  // The answer of a found or not found row, after the echo.
  virtual void write_answer(const PlaceFields& place, RowOutcome outcome, std::string& out) const = 0;
  // The answer of any other row, after the echo; `message` says why.
  virtual void write_refusal(const PrintedRow& row, RowOutcome outcome, std::string_view message,
                             std::string& out) const = 0;
  // What follows the answer, before the row end: a table row's fields past
  // the header's.
  virtual void write_trailing(const PrintedRow& row, std::string& out) const;

  // What ends every row, header included.
  std::string_view row_end() const { return row_end_; }
  // What stands before and after a plain row's echo, which the printer
  // writes without write_echo: for TSV and JSON the query, all ASCII
  // digits; for a table the row's fields as they stand, needing no quotes.
  std::string_view plain_echo_before() const { return plain_echo_before_; }
  std::string_view plain_echo_after() const { return plain_echo_after_; }

 protected:
  OutputFormat(std::string_view row_end, std::string_view plain_echo_before, std::string_view plain_echo_after)
      : row_end_(row_end), plain_echo_before_(plain_echo_before), plain_echo_after_(plain_echo_after) {}

 private:
  std::string_view row_end_;
  std::string_view plain_echo_before_;
  std::string_view plain_echo_after_;
};

// `delimiter` separates a table's fields (kCsv only). A table's field that
// did not decode is written with U+FFFD for its bytes, as CSV has no escape
// for them, unless `undecoded_as_bytes`: the rows of a workbook, which
// shows such bytes as \xHH itself (xlsx_sink.h).
std::unique_ptr<OutputFormat> make_output_format(Format format, char delimiter = ',', bool undecoded_as_bytes = false);

// Column text for tab-separated output: backslash, tab, CR and LF escaped
// as \\, \t, \r and \n, every other control byte (0x00-0x1F, 0x7F) as \xHH.
void append_tsv_escaped(std::string& out, std::string_view utf8);
// The same for bytes that are not all UTF-8: each byte that does not
// decode is written \xHH too.
void append_tsv_escaped_bytes(std::string& out, std::string_view bytes);

}  // namespace pevro::cli
