// Turns batch answers into output rows: tab-separated columns, JSON objects
// or CSV rows, in UTF-8, one row per query whatever the bytes in the input or
// the data. Every place's columns are rendered once, when the printer is
// made, so a found row costs one copy; nothing is allocated per row unless
// the row is refused or its input is not valid UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch_lookup.h"
#include "first_match_index.h"

namespace pevro::cli {

enum class Format { kTsv, kJson, kCsv };

// What a row's answer comes to: the window's four outcomes and its I/O failure.
enum class RowOutcome { kFound, kNotFound, kRejected, kMissingData, kIoError };
RowOutcome row_outcome(const BatchAnswer& answer);
// The names of JSON's "outcome" and CSV's outcome column.
std::string_view outcome_name(RowOutcome outcome);

// One output row's facts.
struct PrintedRow {
  // The query's text, echoed by TSV and JSON and named in messages. Any
  // bytes: what is not valid UTF-8 shows as U+FFFD.
  std::string_view input;
  // Set when the caller already knows `input` is valid UTF-8.
  bool input_is_utf8 = false;
  // CSV: the input row's fields, valid UTF-8, echoed before the answer.
  const std::vector<std::string_view>* csv_fields = nullptr;
  // CSV: when not empty, the fields exactly as CSV writes them, to be copied.
  std::string_view csv_text;
  BatchAnswer answer;
  // For a refused row, the reason when it is not the window's "输入错误";
  // empty otherwise.
  std::string_view refusal;
  // The input line the row starts on, for messages; 0 for a number given on
  // the command line.
  std::size_t line = 0;
  // False when the row has no query at all (a CSV row without the column):
  // the message then names no input.
  bool has_input = true;
};

class AnswerPrinter {
 public:
  AnswerPrinter(Format format, const FirstMatchIndex& index);

  // Appends the row (with its LF) to `out`. For a refused row also appends
  // one line for standard error to `diagnostics`.
  void print(const PrintedRow& row, std::string& out, std::string& diagnostics);
  // The same for a query of the line formats given by itself.
  void print(std::string_view input, const BatchAnswer& answer, std::string& out, std::string& diagnostics) {
    PrintedRow row;
    row.input = input;
    row.answer = answer;
    print(row, out, diagnostics);
  }

  // The common row, printed with no checks: `echo` is the row as this
  // format writes it (for TSV and JSON the input, which must then be ASCII
  // digits; for CSV the row's fields as they stand), answered found or not
  // found. Returns false, printing nothing, for any other answer, which
  // print() then takes.
  bool print_plain_row(std::string_view echo, const BatchAnswer& answer, std::string& out) const {
    if (answer.failed() || (answer.outcome != QueryOutcome::kFound && answer.outcome != QueryOutcome::kNotFound)) {
      return false;
    }
    const std::string& columns = answer.outcome == QueryOutcome::kFound ? found_[answer.region] : not_found_;
    if (format_ == Format::kJson) {
      out += "{\"input\":\"";
      out += echo;
      out += '"';
      out += columns;
      out += "}\n";
    } else {
      out += echo;
      out += columns;
      out += '\n';
    }
    return true;
  }

  // CSV: the header row copied, with the answer's column names appended.
  void print_csv_header(const std::vector<std::string_view>& fields, std::string& out) const;

 private:
  void print_refusal_columns(const PrintedRow& row, RowOutcome outcome, std::string_view message,
                             std::string& out) const;

  Format format_;
  // Each place's columns in the output's form, starting with their
  // separator: "\tprovince\tcity..." for TSV, the members after "input" for
  // JSON, ",province,...,found" for CSV.
  std::vector<std::string> found_;
  std::string not_found_;
  std::string shown_input_;  // scratch for input that is not valid UTF-8
};

// Column text for tab-separated output: backslash, tab, CR and LF escaped.
void append_tsv_escaped(std::string& out, std::string_view utf8);

}  // namespace pevro::cli
