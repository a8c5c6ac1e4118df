// One output row's facts, whatever the format: how its query came out and
// what of its input it echoes.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "indexed_lookup.h"

namespace pevro::cli {

// What a row's answer comes to: the window's four outcomes and its I/O failure.
enum class RowOutcome { kFound, kNotFound, kRejected, kMissingData, kIoError };
RowOutcome row_outcome(const IndexedAnswer& answer);
// The names of JSON's "outcome" and CSV's outcome column.
std::string_view outcome_name(RowOutcome outcome);

struct PrintedRow {
  // The query's text, echoed by TSV and JSON and named in messages. Any
  // bytes: what is not valid UTF-8 shows as U+FFFD, unless
  // `input_undecoded` says otherwise.
  std::string_view input;
  // Set when the caller already knows `input` is valid UTF-8.
  bool input_is_utf8 = false;
  // Set for a row refused because its bytes do not decode in the input's
  // encoding: they are echoed as they came (a table's fields), or where the
  // format must be UTF-8 each byte that does not decode as \xHH, never as
  // U+FFFD.
  bool input_undecoded = false;
  // A table's row: its fields (valid UTF-8 unless `input_undecoded`),
  // echoed around the answer.
  const std::vector<std::string_view>* csv_fields = nullptr;
  // A table's width: the answer follows the first `csv_width` fields (a
  // shorter row padded with empty ones), the rest follow the answer. 0:
  // all the row's fields come first.
  std::size_t csv_width = 0;
  // A table's fields that did not decode in the input's encoding, in order,
  // counting from 0: each format writes them as valid UTF-8 in its way.
  const std::vector<std::size_t>* undecoded_fields = nullptr;
  // A table's row: when not empty, the fields exactly as the table writes
  // them, to be copied.
  std::string_view csv_text;
  IndexedAnswer answer;
  // For a refused row, the reason when it is not the window's "输入错误";
  // empty otherwise.
  std::string_view refusal;
  // Where a message about the row says it stands ("stdin:3: row 3: "); empty
  // for a number given on the command line.
  std::string_view location;
  // False when the row has no query at all (a too long row): the message
  // then names no input.
  bool has_input = true;
};

}  // namespace pevro::cli
