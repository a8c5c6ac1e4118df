// The command line's words.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pevro::cli {

struct Options {
  bool json = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> data_file;
  std::vector<std::string> numbers;  // empty: read standard input
};

// Returns nothing and fills `error` on a usage error.
std::optional<Options> parse_options(int argc, const char* const* argv, std::string& error);

extern const char* const kUsage;

}  // namespace pevro::cli
