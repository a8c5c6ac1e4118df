#include "options.h"

#include <string_view>

#include "byte_words.h"

namespace pevro::cli {
namespace {

// The options that take a value, as --name VALUE or --name=VALUE (the short
// ones as -o VALUE).
bool takes_value(std::string_view name) {
  for (const std::string_view option : {"--data", "--column", "--encoding", "--delimiter", "--output", "-o", "--input",
                                        "-i", "--summary-json", "--threads", "--block-bytes", "--skip-rows"}) {
    if (name == option) return true;
  }
  return false;
}

// --delimiter's value: one ASCII character that no field's text needs (a
// letter or digit would split numbers and names; a quote, CR or LF is
// CSV's own), or the word tab. Bytes below 0x40 other than digits are also
// the only ones that never stand inside a GBK character.
std::optional<char> parse_delimiter(std::string_view value) {
  if (value == "tab" || value == "\\t") return '\t';
  if (value.size() != 1) return std::nullopt;
  const char c = value[0];
  const bool usable = static_cast<unsigned char>(c) < 0x80 && c != '"' && c != '\r' && c != '\n' &&
                      !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z');
  return usable ? std::optional(c) : std::nullopt;
}

// A count of at least 1 and at most `most`, in decimal digits.
std::optional<std::size_t> parse_count(std::string_view value, std::size_t most) {
  if (value.empty() || value.size() > 9 || !byte_words::all_digits(value)) return std::nullopt;
  const std::size_t n = std::stoul(std::string(value));
  return n >= 1 && n <= most ? std::optional(n) : std::nullopt;
}

// More threads than this would only hold more blocks in memory.
constexpr std::size_t kMostThreads = 1024;

}  // namespace

std::optional<Options> parse_options(int argc, const char* const* argv, std::string& error) {
  Options options;
  bool only_numbers = false;
  bool column_given = false;
  bool table_option = false;  // --header, --column, --skip-rows or --no-header-output
  bool tsv = false;
  bool csv = false;  // --csv itself, not implied by another option
  const auto fail = [&](std::string message) {
    error = std::move(message);
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool short_option = arg == "-h" || arg == "-V" || arg == "-o" || arg == "-i";
    if (only_numbers || arg.empty() || arg[0] != '-' || arg.size() == 1 || (arg[1] != '-' && !short_option)) {
      // Negative and other odd-looking inputs are queries, as the window takes them.
      options.numbers.emplace_back(arg);
      continue;
    }
    // --name VALUE or --name=VALUE
    const std::size_t eq = short_option ? std::string_view::npos : arg.find('=');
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
    if (!takes_value(name) && eq != std::string_view::npos) return fail(std::string(name) + " takes no value");
    const auto file_value = [&](std::optional<std::string>& into, const char* what) -> bool {
      if (!take_value() || value->empty()) {
        error = std::string(name) + " needs " + what;
        return false;
      }
      into = std::string(*value);
      return true;
    };

    if (arg == "--") {
      only_numbers = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--csv") {
      options.csv = true;
      csv = true;
    } else if (arg == "--tsv") {
      tsv = true;
    } else if (arg == "--xlsx") {
      options.xlsx = true;
    } else if (arg == "--header") {
      options.header = true;
      table_option = true;
    } else if (arg == "--no-header-output") {
      options.header_in_output = false;
      table_option = true;
    } else if (arg == "--normalize") {
      options.normalize = true;
    } else if (arg == "--exact") {
      options.exact = true;
    } else if (arg == "--bom") {
      options.bom = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--summary") {
      options.summary = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version" || arg == "-V") {
      options.version = true;
    } else if (name == "--data") {
      if (!file_value(options.data_file, "a file name")) return std::nullopt;
    } else if (name == "--output" || name == "-o") {
      if (!file_value(options.output_file, "a file name (- for standard output)")) return std::nullopt;
    } else if (name == "--input" || name == "-i") {
      if (!file_value(options.input_file, "a file name (- for standard input)")) return std::nullopt;
    } else if (name == "--summary-json") {
      if (!file_value(options.summary_json_file, "a file name (- for standard output)")) return std::nullopt;
    } else if (name == "--column") {
      if (!take_value() || value->empty()) return fail("--column needs a number or a column name");
      column_given = true;
      table_option = true;
      if (byte_words::all_digits(*value)) {  // not empty: refused above
        if (value->size() > 9 || std::stoul(std::string(*value)) == 0) {
          return fail("--column " + std::string(*value) + ": columns count from 1");
        }
        options.column_number = std::stoul(std::string(*value));
        options.column_name.reset();
      } else {
        options.column_name = std::string(*value);
      }
    } else if (name == "--skip-rows") {
      if (!take_value()) return fail("--skip-rows needs a number of rows");
      if (value->empty() || value->size() > 9 || !byte_words::all_digits(*value)) {
        return fail("--skip-rows " + std::string(*value) + ": give a number of rows (0 or more)");
      }
      options.skip_rows = std::stoul(std::string(*value));
      table_option = true;
    } else if (name == "--threads") {
      if (!take_value()) return fail("--threads needs a number");
      const std::optional<std::size_t> n = parse_count(*value, kMostThreads);
      if (!n) return fail("--threads " + std::string(*value) + ": give a number from 1 to " + std::to_string(kMostThreads));
      options.threads = static_cast<unsigned>(*n);
    } else if (name == "--block-bytes") {
      if (!take_value()) return fail("--block-bytes needs a number");
      options.block_bytes = parse_count(*value, std::size_t{1} << 30);
      if (!options.block_bytes) return fail("--block-bytes " + std::string(*value) + ": give a number of bytes");
    } else if (name == "--encoding") {
      if (!take_value()) return fail("--encoding needs auto, utf-8 or gbk");
      options.encoding = parse_input_encoding(*value);
      if (!options.encoding) return fail("--encoding " + std::string(*value) + ": use auto, utf-8 or gbk");
    } else if (name == "--delimiter") {
      if (!take_value()) return fail("--delimiter needs a character");
      options.delimiter = parse_delimiter(*value);
      if (!options.delimiter) {
        return fail("--delimiter " + std::string(*value) +
                    ": give one ASCII character that is no letter, digit or quote (or tab)");
      }
    } else {
      return fail("unknown option " + std::string(arg));
    }
  }
  if (tsv) {
    if (options.delimiter && *options.delimiter != '\t') return fail("--tsv and --delimiter: choose one delimiter");
    options.delimiter = '\t';
  }
  // --csv names the comma as --tsv names the tab, whatever the input's
  // opening suggests; of these only --xlsx names no separator.
  if (csv && !options.delimiter) options.delimiter = ',';
  options.csv = options.csv || options.delimiter || options.xlsx;
  if (options.json && options.csv) return fail("--json and --csv, --tsv or --xlsx: choose one output");
  if (options.normalize && options.exact) return fail("--normalize and --exact: choose one way to read numbers");
  if (table_option && !options.csv) return fail("--header, --column and --skip-rows need --csv, --tsv or --xlsx");
  if (options.bom && (!options.csv || options.xlsx)) return fail("--bom needs CSV output (--csv, --tsv)");
  if (options.xlsx && !options.output_file) return fail("--xlsx needs -o FILE (- for standard output)");
  if (!options.numbers.empty() && (table_option || options.input_file)) {
    return fail("--header, --column, --skip-rows and -i apply to the input, not to NUMBER arguments");
  }
  if (column_given && options.column_name && !options.header) return fail("--column NAME needs --header");
  if (!options.header_in_output && (!options.header || options.xlsx)) {
    return fail("--no-header-output needs --header, and a workbook keeps its header row (--csv or --tsv)");
  }
  return options;
}

bool reads_written_numbers(const Options& options) { return !options.exact; }

std::optional<InputEncoding> effective_encoding(const Options& options) {
  if (options.encoding) return options.encoding;
  // The window's rule takes a line's bytes as they were typed; a table's
  // fields are decoded whatever the rule, since they are echoed.
  if (options.exact && !options.csv) return std::nullopt;
  return InputEncoding::kAuto;
}

}  // namespace pevro::cli
