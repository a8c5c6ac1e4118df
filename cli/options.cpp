#include "options.h"

#include <string_view>

#include "byte_words.h"

namespace pevro::cli {

const char* const kUsage =
    "usage: pevro-lookup [OPTIONS] [NUMBER...]\n"
    "\n"
    "Tells where Chinese mobile numbers belong, from the range data file.\n"
    "Each NUMBER is one query; with none, standard input holds one query per\n"
    "line (or, with --csv, one CSV row per query). One output row per query,\n"
    "in input order, always.\n"
    "\n"
    "Modes:\n"
    "  (default)         each query is answered exactly as the window answers\n"
    "                    it: the whole text's value must be at least 1000000,\n"
    "                    and its first seven characters are the key\n"
    "  --normalize       written numbers first: spaces, dashes, dots and\n"
    "                    parentheses (also full-width) are dropped, full-width\n"
    "                    digits count, and +86, 0086 or 86 before eleven digits\n"
    "                    is dropped; what is left must be eleven digits starting\n"
    "                    with 1, or the row is refused with the reason\n"
    "  --json            one JSON object per line instead of tab-separated columns\n"
    "  --csv             read CSV (RFC 4180: quoted fields, doubled quotes, commas\n"
    "                    and line breaks in quotes, CR LF or LF, a UTF-8 BOM\n"
    "                    dropped) and write CSV\n"
    "  --column N|NAME   with --csv: the number's column, counting from 1, or\n"
    "                    its name in the header (needs --header); default 1\n"
    "  --header          with --csv: the first row names the columns; it is\n"
    "                    copied with the answer's column names appended\n"
    "  --encoding ENC    the input's encoding: auto, utf-8 or gbk. auto reads\n"
    "                    UTF-8 until a row is not valid UTF-8, then GB18030 (which\n"
    "                    holds GBK) from that row on, and says so when earlier\n"
    "                    rows had non-ASCII text. Default: auto with --csv or\n"
    "                    --normalize; otherwise the bytes are queried as they are.\n"
    "                    A row that cannot be read in the encoding is refused.\n"
    "                    Output is always UTF-8.\n"
    "  --data FILE       the data file (see \"Data file\")\n"
    "  --help            this text\n"
    "  --version         the program's version\n"
    "  --                every word after it is a NUMBER, even one starting with -\n"
    "\n"
    "Tab-separated output: input, province, city, area_code, card_type; for a\n"
    "refused query, the input and the message. A backslash, tab, CR or LF inside\n"
    "a column is written as \\\\, \\t, \\r or \\n. Input that is not valid UTF-8\n"
    "is shown with U+FFFD.\n"
    "\n"
    "JSON output, one object per line: \"input\", \"outcome\", then for found and\n"
    "not_found \"province\", \"city\", \"area_code\", \"card_type\"; for rejected\n"
    "and missing_data \"message\" (and \"caption\", the window's message box\n"
    "title, when the window would show one); for io_error \"code\" and \"message\".\n"
    "\n"
    "CSV output: each input row's fields unchanged (quoted only where CSV needs\n"
    "it), then province, city, area_code, card_type, outcome. The four place\n"
    "fields are empty unless the outcome is found or not_found. A row without\n"
    "the number's column, or not well-formed, is refused for that row. Rows end\n"
    "in LF.\n"
    "\n"
    "Outcomes: found; not_found (no range covers the number: \"未知\" in all four\n"
    "place fields); rejected (not a usable number: \"输入错误\" by the window's\n"
    "rule, or the reason); missing_data (no data file: \"数据文件丢失\");\n"
    "io_error (the data file could not be read, e.g. \"Invalid numeric input.\").\n"
    "Each row with one of the last three also gets one line on standard error:\n"
    "  pevro-lookup: stdin:LINE: INPUT: MESSAGE\n"
    "(without \"stdin:LINE: \" for a NUMBER given as an argument).\n"
    "\n"
    "Data file, the first of:\n"
    "  1. --data FILE\n"
    "  2. the file named by $PEVRO_DATA, when set and not empty\n"
    "  3. pevro.dat in the current directory (the name in any case)\n"
    "  4. your own data set: pevro.dat in $XDG_DATA_HOME/pevro (by default\n"
    "     ~/.local/share/pevro), for example what pevro-data merge wrote there\n"
    "  5. ../share/pevro/pevro.dat from the folder holding this program\n"
    "A file named by 1 or 2 is the only place looked at. With no data file\n"
    "every usable query answers missing_data, and standard error names the\n"
    "places looked at, once; a data file that cannot be opened or read to its\n"
    "end is named there once too.\n"
    "\n"
    "Exit status: 0 every query found or not found; 1 some query was refused,\n"
    "had no data file or failed to read it, or reading the input failed;\n"
    "2 usage error; 3 output not written.\n";

std::optional<Options> parse_options(int argc, const char* const* argv, std::string& error) {
  Options options;
  bool only_numbers = false;
  bool column_given = false;
  const auto fail = [&](std::string message) {
    error = std::move(message);
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (only_numbers || arg.empty() || arg[0] != '-' || arg.size() == 1 ||
        (arg[1] != '-' && arg != "-h" && arg != "-V")) {
      // Negative and other odd-looking inputs are queries, as the window takes them.
      options.numbers.emplace_back(arg);
      continue;
    }
    // --name VALUE or --name=VALUE
    const std::size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    std::optional<std::string_view> value;
    const auto take_value = [&]() -> bool {
      if (eq != std::string_view::npos) {
        value = arg.substr(eq + 1);
      } else if (i + 1 < argc) {
        value = argv[++i];
      }
      return value.has_value();
    };
    const bool takes_value = name == "--data" || name == "--column" || name == "--encoding";
    if (!takes_value && eq != std::string_view::npos) return fail(std::string(name) + " takes no value");

    if (arg == "--") {
      only_numbers = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--csv") {
      options.csv = true;
    } else if (arg == "--header") {
      options.header = true;
    } else if (arg == "--normalize") {
      options.normalize = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version" || arg == "-V") {
      options.version = true;
    } else if (name == "--data") {
      if (!take_value() || value->empty()) return fail("--data needs a file name");
      options.data_file = std::string(*value);
    } else if (name == "--column") {
      if (!take_value() || value->empty()) return fail("--column needs a number or a column name");
      column_given = true;
      if (byte_words::all_digits(*value)) {  // not empty: refused above
        if (value->size() > 9 || std::stoul(std::string(*value)) == 0) {
          return fail("--column " + std::string(*value) + ": columns count from 1");
        }
        options.column_number = std::stoul(std::string(*value));
        options.column_name.reset();
      } else {
        options.column_name = std::string(*value);
      }
    } else if (name == "--encoding") {
      if (!take_value()) return fail("--encoding needs auto, utf-8 or gbk");
      options.encoding = parse_input_encoding(*value);
      if (!options.encoding) return fail("--encoding " + std::string(*value) + ": use auto, utf-8 or gbk");
    } else {
      return fail("unknown option " + std::string(arg));
    }
  }
  if (options.json && options.csv) return fail("--json and --csv: choose one output");
  if ((options.header || column_given) && !options.csv) return fail("--header and --column need --csv");
  if ((options.header || column_given) && !options.numbers.empty()) {
    return fail("--header and --column apply to CSV read from standard input, not to NUMBER arguments");
  }
  if (options.column_name && !options.header) return fail("--column NAME needs --header");
  return options;
}

std::optional<InputEncoding> effective_encoding(const Options& options) {
  if (options.encoding) return options.encoding;
  if (options.csv || options.normalize) return InputEncoding::kAuto;
  return std::nullopt;
}

}  // namespace pevro::cli
