// pevro-data import: a CSV or TSV of prefixes, or a phone.dat file, into a
// data file.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cmd/commands.h"
#include "cmd/console.h"
#include "cmd/options.h"
#include "common/files.h"
#include "datafile/range_writer.h"
#include "import/change_notes.h"
#include "import/formats.h"

namespace pevro::tools {
namespace {
int run_import(const Arguments& arguments);
}  // namespace

// The formats' marks come from the format table, so the help is made once,
// before main runs.
const std::string kImportDetails =
    "Reads a CSV (or TSV, when the first row holds a tab) with one prefix or one\n"
    "range of prefixes per row, a phone.dat file or a data file, and writes a data\n"
    "file, sorted by prefix, with neighbouring prefixes of equal text merged into\n"
    "one range. INPUT \"-\" is standard input.\n"
    "\n"
    "The format is known by the file's bytes, the first of these that fits:\n" +
    import_formats_help() +
    "\n"
    "A CSV's first row is a header when it names columns: prefix/号段/前缀, or\n"
    "low/起始 and high/结束, and province/省份, city/城市, area_code/区号,\n"
    "card_type/卡型/运营商. Without a header the columns are\n"
    "prefix,province,city,area_code,card_type. A phone.dat's card types 1 to 8\n"
    "are written by name, its empty fields as 未知. A data file is read as a\n"
    "query reads it: the first record that covers a prefix gives its text.\n"
    "\n"
    "  -o, --output FILE  the data file to write; never the input itself\n"
    "  --format FMT       read INPUT as FMT, one of " + import_format_names() + ",\n"
    "                     whatever its bytes look like\n"
    "  --columns ORDER    the column order, e.g. low,high,province,city,area_code,card_type\n"
    "                     (\"_\" skips a column; CSV only)\n"
    "  --encoding ENC     utf-8 or gbk (read as GB18030); by default UTF-8, and\n"
    "                     GB18030 when the input is not valid UTF-8 (CSV only)\n"
    "  --skip-bad         leave unusable rows out instead of writing nothing\n"
    "\n"
    "Refused, with line and column: a prefix that is not 7 digits, a text the\n"
    "data file's GBK cannot hold, an area code other than 未知 or 0 and two or\n"
    "three digits (\"020-\", or \"10\", which lost its zero), an empty field or one\n"
    "with a space, a prefix given again with other fields. A UTF-8 BOM is\n"
    "dropped. Provinces written with their suffix (北京市, 广西壮族自治区) are\n"
    "written in the short form, card types written short (移动, 联通, 电信, 广电,\n"
    "移动虚拟 ...) in full (中国移动, 中国移动虚拟运营商), and both are counted in\n"
    "the summary, so what import writes passes check --strict.\n"
    "Exit status 1 when nothing was written.\n";

const Command kImportCommand{
    "import",
    "pevro-data import [--skip-bad] [--columns ORDER] [--encoding ENC] [--format FMT] -o FILE INPUT",
    "turns a CSV or TSV of prefixes or prefix ranges, a phone.dat file or a data\n"
    "        file into a data file",
    kImportDetails.c_str(),
    run_import,
};

namespace {

std::optional<InputEncoding> encoding_named(const std::string& name) {
  if (name == "utf-8" || name == "utf8" || name == "UTF-8") return InputEncoding::kUtf8;
  if (name == "gbk" || name == "GBK" || name == "gb18030" || name == "GB18030") return InputEncoding::kGbk;
  return std::nullopt;
}

// The file's failure with its name in front, as the user reads it.
std::string placed_in(const std::string& in_path, Failure failure) {
  failure.file = in_path;
  return describe(failure);
}

// Which format a file that could not be read was taken for, and how to
// read it as another: a damaged phone.dat misses the marks and is read as
// CSV, which then fails on its binary bytes.
std::string format_hint(const ImportFormat& format, std::string_view bytes) {
  std::string hint = "read as a " + std::string(format.shown_as) + " by its bytes; --format " +
                     import_format_names() + " reads it as another";
  if (format.takes_table_options && bytes.find('\0') != std::string_view::npos)
    hint += " (it holds NUL bytes, as binary files do: --format phonedat says what keeps it from reading as a "
            "phone.dat file)";
  return hint;
}

void print_problems(const std::string& in_path, const ImportResult& result) {
  // Enough to fix a file by; a file that is wrong throughout needs no more.
  constexpr std::size_t kShown = 1000;
  for (std::size_t i = 0; i < result.problems.size() && i < kShown; ++i)
    print_error(placed_in(in_path, result.problems[i]) + "\n");
  if (result.problems.size() > kShown)
    print_message("... and " + std::to_string(result.problems.size() - kShown) + " more unusable rows");
}

// What import did to the text beyond copying it, so that no change goes
// unsaid.
void print_changes(const std::string& in_path, const ImportResult& result) {
  for (const std::string& note : change_notes(in_path, result)) print_message(note);
}

int run_import(const Arguments& arguments) {
  const Result<Options> args =
      Options::parse(arguments, {"-o", "--output", "--columns", "--encoding", "--format"}, {"--skip-bad"});
  if (!args) return usage_error(args.failure().message);
  std::optional<std::string> out_path = args->value("-o", "--output");
  if (!out_path) return usage_error("import needs -o FILE");
  if (args->positional().size() != 1) return usage_error("import takes one input file");
  const bool skip_bad = args->has("--skip-bad");
  TableOptions table;
  if (std::optional<std::string> order_text = args->value("--columns")) {
    Result<std::vector<Column>> order = parse_column_order(*order_text);
    if (!order) return usage_error(order.failure().message);
    table.order = std::move(*order);
  }
  if (std::optional<std::string> name = args->value("--encoding")) {
    std::optional<InputEncoding> named = encoding_named(*name);
    if (!named) return usage_error("unknown encoding \"" + *name + "\" (use utf-8 or gbk)");
    table.encoding = *named;
  }

  const ImportFormat* format = nullptr;
  if (std::optional<std::string> name = args->value("--format")) {
    format = import_format_named(*name);
    if (!format) return usage_error("unknown format \"" + *name + "\" (use " + import_format_names() + ")");
    if (!format->takes_table_options && (table.order || args->has("--encoding")))
      return usage_error("--columns and --encoding are for CSV input, not " + std::string(format->shown_as));
  }

  const std::string& in_path = args->positional()[0];
  if (in_path != "-" && same_file(in_path, *out_path))
    return usage_error("-o " + *out_path + " names the input file; write the data file elsewhere");

  const auto start = std::chrono::steady_clock::now();
  const Result<std::string> bytes = read_whole_file(in_path);
  if (!bytes) {
    print_message(describe(bytes.failure()));
    return kExitFailed;
  }
  const bool guessed = format == nullptr;
  if (guessed) {
    format = &import_format_of(*bytes);
    if (!format->takes_table_options && (table.order || args->has("--encoding")))
      return usage_error(in_path + " reads as a " + std::string(format->shown_as) +
                         "; --columns and --encoding are for CSV input (--format csv reads it as CSV)");
  }
  const Result<ImportResult> read = format->read(*bytes, table);
  if (!read) {
    print_error(placed_in(in_path, read.failure()) + "; nothing written\n");
    if (guessed) print_message(format_hint(*format, *bytes));
    return kExitFailed;
  }
  const ImportResult& result = *read;
  print_problems(in_path, result);

  const std::string rows_called(format->rows_called);
  if (!result.problems.empty() && !skip_bad) {
    print_message(in_path + ": " + std::to_string(result.problems.size()) + " of " + std::to_string(result.rows) +
                  " " + rows_called + " are unusable; nothing written (--skip-bad leaves them out)");
    return kExitFailed;
  }
  if (result.ranges.empty()) {
    print_message("no usable rows in " + in_path + "; nothing written");
    return kExitFailed;
  }
  if (Result<void> written = write_data_file(*out_path, result.ranges, result.regions); !written) {
    print_message(describe(written.failure()));
    return kExitFailed;
  }
  print_changes(in_path, result);
  // Left out: the unusable rows, and (data files) the records no query reaches.
  print_error(formatted("pevro-data: wrote %s: %zu records from %llu %s of a %s (%zu left out) in %.2f s\n",
                        out_path->c_str(), result.ranges.size(), static_cast<unsigned long long>(result.used),
                        rows_called.c_str(), std::string(format->shown_as).c_str(),
                        static_cast<std::size_t>(result.rows - result.used), seconds_since(start)));
  return kExitOk;
}

}  // namespace
}  // namespace pevro::tools
