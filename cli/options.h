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
  bool csv = false;
  bool header = false;
  bool normalize = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> data_file;
  // --column: a position counting from 1, or a header's name.
  std::size_t column_number = 1;
  std::optional<std::string> column_name;
  std::optional<InputEncoding> encoding;
  std::vector<std::string> numbers;  // empty: read standard input
};

// Returns nothing and fills `error` on a usage error.
std::optional<Options> parse_options(int argc, const char* const* argv, std::string& error);

// The encoding a run reads its input in: the one asked for, else automatic
// for the new modes, else nothing: the plain mode's bytes as typed.
std::optional<InputEncoding> effective_encoding(const Options& options);

extern const char* const kUsage;

}  // namespace pevro::cli
