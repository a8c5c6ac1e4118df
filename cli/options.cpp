#include "options.h"

#include <string_view>

namespace pevro::cli {

const char* const kUsage =
    "usage: pevro-lookup [--json] [--data FILE] [NUMBER...]\n"
    "\n"
    "Tells where Chinese mobile numbers belong, from the range data file.\n"
    "Each NUMBER is one query; with none, standard input holds one query per line.\n"
    "\n"
    "  --data FILE  the data file; without it, $PEVRO_DATA names it, else\n"
    "               pevro.dat in the current directory (any case) is used, else\n"
    "               ../share/pevro/pevro.dat from the program's own folder\n"
    "  --json       one JSON object per line instead of tab-separated columns\n"
    "  --help       this text\n"
    "  --version    the program's version\n"
    "\n"
    "Tab-separated output: input, province, city, area code, card type; for a\n"
    "refused query, the input and the message. A backslash, tab, CR or LF inside\n"
    "a column is written as \\\\, \\t, \\r or \\n.\n"
    "\n"
    "Exit status: 0 every query found or not found; 1 some query was refused,\n"
    "had no data file or failed to read it; 2 usage error; 3 output not written.\n";

std::optional<Options> parse_options(int argc, const char* const* argv, std::string& error) {
  Options options;
  bool only_numbers = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (only_numbers || arg.empty() || arg[0] != '-' || arg.size() == 1 ||
        (arg[1] != '-' && arg != "-h")) {
      // Negative and other odd-looking inputs are queries, as the window takes them.
      options.numbers.emplace_back(arg);
    } else if (arg == "--") {
      only_numbers = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version" || arg == "-V") {
      options.version = true;
    } else if (arg == "--data") {
      if (i + 1 >= argc) {
        error = "--data needs a file name";
        return std::nullopt;
      }
      options.data_file = argv[++i];
    } else if (arg.starts_with("--data=")) {
      options.data_file = std::string(arg.substr(7));
    } else {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
  }
  if (options.data_file && options.data_file->empty()) {
    error = "--data needs a file name";
    return std::nullopt;
  }
  return options;
}

}  // namespace pevro::cli
