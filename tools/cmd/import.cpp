// pevro-data import: a CSV or TSV of prefixes, or a phone.dat file, into a
// data file.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmd/commands.h"
#include "cmd/console.h"
#include "cmd/options.h"
#include "common/input_file.h"
#include "datafile/range_writer.h"
#include "dataset/province_names.h"
#include "import/formats.h"
#include "input_encoding.h"
#include "output_file.h"

namespace pevro::tools {
namespace {
int run_import(const Arguments& arguments);
}  // namespace

const Command kImportCommand{
    "import",
    "pevro-data import [--skip-bad] [--columns ORDER] [--encoding ENC] [--format FMT] -o FILE INPUT",
    "turns a CSV or TSV of prefixes or prefix ranges, or a phone.dat\n"
    "file, into a data file",
    "Reads a CSV (or TSV, when the first row holds a tab) with one prefix or one\n"
    "range of prefixes per row and writes a data file, sorted by prefix, with\n"
    "neighbouring prefixes of equal text merged into one range. INPUT \"-\" is\n"
    "standard input. A CSV field in double quotes may hold commas, doubled\n"
    "quotes and line breaks.\n"
    "\n"
    "The first row is a header when it names columns: prefix/号段/前缀, or\n"
    "low/起始 and high/结束, and province/省份, city/城市, area_code/区号,\n"
    "card_type/卡型/运营商. Without a header the columns are\n"
    "prefix,province,city,area_code,card_type.\n"
    "\n"
    "  -o, --output FILE  the data file to write (\"-\": standard output); never\n"
    "                     the input itself\n"
    "  --format FMT       what INPUT is: csv, a CSV or TSV table as above (the\n"
    "                     default), or phonedat, the binary phone.dat layout\n"
    "                     (--columns and --encoding are for tables only)\n"
    "  --columns ORDER    the columns in order, by the names above with commas\n"
    "                     between them (\"_\" skips a column)\n"
    "  --encoding ENC     auto (the default): UTF-8, and GB18030 when the\n"
    "                     input is not valid UTF-8; utf-8; or gbk (read as\n"
    "                     GB18030)\n"
    "  --skip-bad         leave unusable rows out instead of writing nothing\n"
    "\n"
    "Refused, with line and column: a prefix that is not 7 digits, a text the\n"
    "data file's GBK cannot hold, an area code without its leading zero, an\n"
    "empty field or one with a space, a prefix given again with other fields,\n"
    "a row longer than 1 MiB (read past to its line end). Spaces around a\n"
    "field are dropped unless it is quoted. A UTF-8 BOM is dropped; provinces\n"
    "written with their suffix (北京市, 广西壮族自治区) are written in the short\n"
    "form and counted in the summary. Input that turns out not to be UTF-8\n"
    "after lines that were is read again whole as GB18030; standard input\n"
    "from a pipe cannot be, and is refused: give --encoding.\n"
    "Exit status 1 when nothing was written.\n",
    run_import,
};

namespace {

// "csv or phonedat": what --format takes.
std::string format_names() {
  std::string names;
  const auto formats = import_formats();
  for (std::size_t i = 0; i < formats.size(); ++i)
    names += (i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ") + std::string(formats[i].name);
  return names;
}

// The file's failure with its name in front, as the user reads it.
std::string placed_in(const std::string& in_path, Failure failure) {
  failure.file = in_path;
  return describe(failure);
}

void print_problems(const std::string& in_path, const ImportResult& result) {
  // The first thousand are kept: enough to fix a file by; a file that is
  // wrong throughout needs no more.
  for (const Failure& problem : result.problems) print_error(placed_in(in_path, problem) + "\n");
  if (result.unusable > result.problems.size())
    print_message("... and " + std::to_string(result.unusable - result.problems.size()) + " more unusable rows");
}

// What import did to the text beyond copying it, so that no change goes
// unsaid.
void print_changes(const std::string& in_path, const ImportResult& result) {
  if (result.read_as_gb18030 && result.first_non_utf8_line != 0)
    print_message(in_path + " is not UTF-8 (line " + std::to_string(result.first_non_utf8_line) +
                  "); read it as GB18030 (--encoding utf-8 reads it as UTF-8)");
  else if (result.read_as_gb18030)
    print_message("read " + in_path + " as GB18030");
  if (result.filled_unknown != 0)
    print_message(std::to_string(result.filled_unknown) +
                  " entries had an empty province, city or area code; written as 未知");
  if (result.shortened_provinces.empty()) return;
  std::uint64_t rows = 0;
  std::string forms;
  for (const auto& [name, count] : result.shortened_provinces) {
    rows += count;
    forms += (forms.empty() ? "" : ", ") + name + " -> " + province_short_form(name).value_or(name) + " (" +
             std::to_string(count) + ")";
  }
  print_message("wrote the province of " + std::to_string(rows) +
                " rows in its short form, as the default set does: " + forms);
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
    std::optional<InputEncoding> named = parse_input_encoding(*name);
    if (!named) return usage_error("unknown encoding \"" + *name + "\" (use auto, utf-8 or gbk)");
    table.encoding = *named;
  }

  const std::string format_name = args->value("--format").value_or(std::string(import_formats().front().name));
  const ImportFormat* format = import_format_named(format_name);
  if (!format) return usage_error("unknown format \"" + format_name + "\" (use " + format_names() + ")");
  if (!format->takes_table_options && (table.order || args->has("--encoding")))
    return usage_error("--columns and --encoding are for CSV input, not " + std::string(format->shown_as));

  const std::string& in_path = args->positional()[0];
  if (in_path != "-" && *out_path != "-" && same_file(in_path, *out_path))
    return usage_error("-o " + *out_path + " names the input file; write the data file elsewhere");
  // Opened first: an output that cannot be written is said before the work.
  std::optional<OutputFile> out;
  try {
    out.emplace(*out_path);
  } catch (const OutputFailure& failure) {
    return output_failed(from_output_failure(failure));
  }

  const auto start = std::chrono::steady_clock::now();
  Result<std::unique_ptr<Input>> input = open_input(in_path);
  if (!input) {
    print_message(describe(input.failure()));
    return kExitFailed;
  }
  const Result<ImportResult> read = format->read(**input, table);
  if (!read) {
    print_error(placed_in(in_path, read.failure()) + "; nothing written\n");
    return kExitFailed;
  }
  const ImportResult& result = *read;
  print_problems(in_path, result);

  const std::string rows_called(format->rows_called);
  if (result.unusable != 0 && !skip_bad) {
    print_message(in_path + ": " + std::to_string(result.unusable) + " of " + std::to_string(result.rows) +
                  " " + rows_called + " are unusable; nothing written (--skip-bad leaves them out)");
    return kExitFailed;
  }
  if (result.ranges.empty()) {
    print_message("no usable rows in " + in_path + "; nothing written");
    return kExitFailed;
  }
  if (Result<void> written = write_data_file(*out, result.ranges, result.regions); !written)
    return output_failed(written.failure());
  print_changes(in_path, result);
  print_error(formatted("pevro-data: wrote %s: %zu records from %llu %s (%llu left out) in %.2f s\n",
                        out_path->c_str(), result.ranges.size(), static_cast<unsigned long long>(result.used),
                        rows_called.c_str(), static_cast<unsigned long long>(result.unusable),
                        seconds_since(start)));
  return kExitOk;
}

}  // namespace
}  // namespace pevro::tools
