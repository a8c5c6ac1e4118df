// The command line's words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "input_encoding.h"

namespace pevro::cli {

struct Options {
  bool json = false;
  bool csv = false;   // --csv, or implied by --tsv, --delimiter and --xlsx
  bool xlsx = false;
  bool header = false;
  bool header_in_output = true;  // --no-header-output leaves it out
  bool normalize = false;  // --normalize: the default, kept for old scripts
  bool exact = false;      // --exact: the window's rule
  bool bom = false;
  bool summary = false;
  bool quiet = false;  // --quiet: no line about a row
  bool help = false;
  bool version = false;
  // The table's delimiter when one was named (--csv, --tsv, --delimiter);
  // else (--xlsx) the one the input's opening shows: a tab when its first
  // line holds one, else a comma.
  std::optional<char> delimiter;
  std::optional<std::string> data_file;
  std::optional<std::string> input_file;   // -i; nothing: standard input
  std::optional<std::string> output_file;  // -o; nothing: standard output
  std::optional<std::string> summary_json_file;
  // --column: a position counting from 1, or a header's name.
  std::size_t column_number = 1;
  std::optional<std::string> column_name;
  // --skip-rows: a table's records passed over before its header (or its
  // first row): titles, dates, empty lines.
  std::size_t skip_rows = 0;
  std::optional<InputEncoding> encoding;
  std::vector<std::string> numbers;  // empty: read the input
  // --threads: how many threads answer the input's rows; nothing: one per
  // core the program may run on.
  std::optional<unsigned> threads;
  // The size of the blocks the input is cut into for them: a setting for
  // the tests, which cut small inputs into many blocks (--block-bytes, not
  // in --help). Nothing: the usual size.
  std::optional<std::size_t> block_bytes;
};

// Returns nothing and fills `error` on a usage error.
std::optional<Options> parse_options(int argc, const char* const* argv, std::string& error);

// Whether numbers are read as people write them: in every mode, unless
// --exact asks for the window's rule.
bool reads_written_numbers(const Options& options);

// The encoding a run reads its input in: the one asked for, else automatic,
// but nothing for lines under --exact: their bytes are queried as typed.
std::optional<InputEncoding> effective_encoding(const Options& options);

extern const char* const kUsage;

}  // namespace pevro::cli
