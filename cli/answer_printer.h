// Turns batch answers into output rows in UTF-8, one row per query whatever
// the bytes in the input or the data, in the form of an OutputFormat. Every
// place's answer is rendered once, when the printer is made, so a found row
// costs one copy; nothing is allocated per row unless the row is refused or
// its input is not valid UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "indexed_lookup.h"
#include "output_format.h"
#include "printed_row.h"

namespace pevro::cli {

class AnswerPrinter {
 public:
  // `places` are the found answers by region number (IndexedLookup::places);
  // `delimiter` separates a table's fields; see make_output_format for
  // `undecoded_as_bytes`.
  AnswerPrinter(Format format, std::span<const Answer> places, char delimiter = ',', bool undecoded_as_bytes = false);

  // Appends the row (with its end) to `out`. For a rejected row also
  // appends one line for standard error to `diagnostics`; a row without
  // data says nothing, as the run says that once.
  void print(const PrintedRow& row, std::string& out, std::string& diagnostics);
  // The same for a query of the line formats given by itself.
  void print(std::string_view input, const IndexedAnswer& answer, std::string& out, std::string& diagnostics) {
    PrintedRow row;
    row.input = input;
    row.answer = answer;
    print(row, out, diagnostics);
  }

  // The common row, printed with no checks: `echo` is the row as this
  // format writes it (for TSV and JSON the input, which must then be ASCII
  // digits; for a table the row's fields as they stand, as many as the
  // header's), answered found or not found. Returns false, printing
  // nothing, for any other answer, which print() then takes.
  bool print_plain_row(std::string_view echo, const IndexedAnswer& answer, std::string& out) const {
    if (answer.failed() || (answer.outcome != QueryOutcome::kFound && answer.outcome != QueryOutcome::kNotFound)) {
      return false;
    }
    if (!plain_echo_before_.empty()) out += plain_echo_before_;
    out += echo;
    if (!plain_echo_after_.empty()) out += plain_echo_after_;
    out += answer.outcome == QueryOutcome::kFound ? found_[answer.region] : not_found_;
    return true;
  }

  // The header row: the input's header fields, then the answer's column
  // names (for a format that has a header).
  void print_header(const std::vector<std::string_view>& input_header, std::string& out) const;

 private:
  std::unique_ptr<OutputFormat> format_;
  std::string_view plain_echo_before_;
  std::string_view plain_echo_after_;
  // Each place's answer as the format writes it after the echo, with the
  // row end, and without it for a row whose trailing fields come between;
  // and the same for "未知" in every place field.
  std::vector<std::string> found_;
  std::vector<std::string> found_open_;
  std::string not_found_;
  std::string not_found_open_;
  std::string shown_input_;  // scratch for input that is not valid UTF-8
};

}  // namespace pevro::cli
