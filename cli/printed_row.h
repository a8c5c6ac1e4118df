// One output row's facts, whatever the format: how its query came out and
// what of its input it echoes.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "batch_lookup.h"

namespace pevro::cli {

// What a row's answer comes to: the window's four outcomes and its I/O failure.
enum class RowOutcome { kFound, kNotFound, kRejected, kMissingData, kIoError };
RowOutcome row_outcome(const BatchAnswer& answer);
// The names of JSON's "outcome" and CSV's outcome column.
std::string_view outcome_name(RowOutcome outcome);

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

}  // namespace pevro::cli
