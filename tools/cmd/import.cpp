// pevro-data import: a CSV or TSV of prefixes, a phone.dat file or a data
// file, into a data file.
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cmd/commands.h"
#include "cmd/console.h"
#include "cmd/options.h"
#include "cmd/sources.h"
#include "common/input_file.h"
#include "datafile/range_writer.h"
#include "import/change_notes.h"
#include "import/formats.h"
#include "io_failure.h"
#include "output_file.h"

namespace pevro::tools {
namespace {
// Turns one input, of a named or detected format, into one data file. The command entry hands its
// arguments to run_import, which settles the options, the clash between input and output and the
// opening of the output before it opens the input. One read-ahead layer over the input serves both
// format detection and the reader, so the bytes looked at to choose a format are still there to be
// read. The reader's ImportResult then supplies the problems, the records, the change notes and
// the counts of the closing summary. The output is committed once the whole data file has been
// written to it.
int run_import(const Arguments& arguments);
}  // namespace

// The formats' marks come from the format table, so the help is made once,
// before main runs.
const std::string kImportDetails =
    "Reads a CSV (or TSV, when the first row holds a tab) with one prefix or one\n"
    "range of prefixes per row, a phone.dat file or a data file, and writes a data\n"
    "file, sorted by prefix, with neighbouring prefixes of equal text merged into\n"
    "one range. INPUT \"-\" is standard input. A CSV field in double quotes may\n"
    "hold commas, doubled quotes and line breaks.\n"
    "\n"
    "The format is known by the file's first bytes, the first of these that fits:\n" +
    import_formats_help() +
    "\n"
    "A CSV's first row is a header when it names columns: prefix/号段/前缀, or\n"
    "low/起始 and high/结束, and province/省份, city/城市, area_code/区号,\n"
    "card_type/卡型/运营商. Without a header the columns are\n"
    "prefix,province,city,area_code,card_type. A phone.dat's card types 1 to 8\n"
    "are written by name, its empty fields as 未知. A data file is read as a\n"
    "query reads it: the first record that covers a prefix gives its text.\n"
    "\n"
    "  -o, --output FILE  the data file to write (\"-\": standard output); never\n"
    "                     the input itself\n"
    "  --format FMT       read INPUT as FMT, one of " + import_format_names() + ",\n"
    "                     whatever its bytes look like (--columns and --encoding\n"
    "                     are for tables only)\n"
    "  --columns ORDER    the columns in order, by the names above with commas\n"
    "                     between them (\"_\" skips a column)\n"
    "  --encoding ENC     auto (the default): as the first megabyte shows (below);\n"
    "                     utf-8; or gbk (read as GB18030)\n"
    "  --skip-bad         leave unusable rows out instead of writing nothing\n"
    "\n"
    "Refused, with line and column: a prefix that is not 7 digits, a text the\n"
    "data file's GBK cannot hold, an area code other than 未知 or 0 and two or\n"
    "three digits (\"020-\", or \"10\", which lost its zero), an empty field or one\n"
    "with a space, a prefix given again with other fields, a row longer than\n"
    "1 MiB (read past to its line end). Spaces around a field are dropped\n"
    "unless it is quoted. Provinces written with their suffix (北京市,\n"
    "广西壮族自治区) are written in the short form, card types written short\n"
    "(移动, 联通, 电信, 广电, 移动虚拟 ...) in full (中国移动,\n"
    "中国移动虚拟运营商), and both are counted in the summary, so what import\n"
    "writes passes check --strict.\n"
    "\n"
    "A table's encoding is decided from its first megabyte: a byte order mark\n"
    "(UTF-8, GB18030, or UTF-16 either way round, as pandas' to_csv(encoding=\n"
    "'utf-16') and Excel's \"Unicode text\" save), else UTF-8, or GB18030 (which\n"
    "holds GBK) when a line there is not UTF-8; the notes say which. Input that\n"
    "turns out not to be UTF-8 past that, after lines that were, is read again\n"
    "whole as GB18030; standard input from a pipe cannot be, and is refused:\n"
    "give --encoding. A workbook (.xlsx, .xls) or a gzip file is refused with\n"
    "the way to a CSV.\n"
    "\n"
    "Exit status 1 when nothing was written.\n";

// Must stay below kImportDetails: globals in one source file are initialised in order of
// definition, and c_str() needs a string that has already been built. The pointer holds only as
// long as that string is left unchanged.
const Command kImportCommand{
    "import",
    "pevro-data import [--skip-bad] [--columns ORDER] [--encoding ENC] [--format FMT] -o FILE INPUT",
    "turns a CSV or TSV of prefixes or prefix ranges, a phone.dat\n"
    "file or a data file into a data file",
    kImportDetails.c_str(),
    run_import,
};

namespace {

// The file's failure with its name in front, as the user reads it.
std::string placed_in(const std::string& in_path, Failure failure) {
  // `failure` is a copy, so the name set here does not reach the failure held by the caller's
  // result.
  failure.file = in_path;
  return describe(failure);
}

void print_problems(const std::string& in_path, const ImportResult& result) {
  // The first thousand are kept: enough to fix a file by; a file that is
  // wrong throughout needs no more.
  for (const Failure& problem : result.problems) print_error(placed_in(in_path, problem) + "\n");
  // `unusable` counts past the cap on kept problems: 1200 unusable rows with 1000 kept print "200
  // more". The comparison also keeps the unsigned subtraction from wrapping.
  if (result.unusable > result.problems.size())
    print_message("... and " + std::to_string(result.unusable - result.problems.size()) + " more unusable rows");
}

// What import did to the text beyond copying it, so that no change goes
// unsaid.
void print_changes(const std::string& in_path, const ImportResult& result) {
  for (const std::string& note : change_notes(in_path, result)) print_message(note);
}

// Bad usage is reported before either file is opened, with one exception: when the format is
// guessed, the table options can be judged only after the input's first bytes are seen. Every
// return before commit() leaves the output uncommitted.
int run_import(const Arguments& arguments) {
  // The first list names the options that take a value, the second the plain flags. An option
  // missing from both cannot be asked for below.
  const Result<Options> args =
      Options::parse(arguments, {"-o", "--output", "--columns", "--encoding", "--format"}, {"--skip-bad"});
  if (!args) return usage_error(args.failure().message);
  std::optional<std::string> out_path = args->value("-o", "--output");
  if (!out_path) return usage_error("import needs -o FILE");
  if (args->positional().size() != 1) return usage_error("import takes one input file");
  const bool skip_bad = args->has("--skip-bad");
  TableOptions table;
  // An option that was not given leaves its default in `table`. A bad value ends the run here,
  // before any file is touched.
  for (const std::string option : {"--columns", "--encoding"}) {
    const std::optional<std::string> value = args->value(option);
    if (!value) continue;
    if (Result<void> applied = apply_table_option(option, *value, table); !applied)
      return usage_error(applied.failure().message);
  }

  // There are two levels to test: a failure is an unusable --format, while success with a null
  // pointer means that none was given and the bytes will decide.
  const Result<const ImportFormat*> named = named_format(*args);
  if (!named) return usage_error(named.failure().message);
  const ImportFormat* format = *named;
  if (format) {
    // --encoding is looked up among the arguments rather than in `table`, so "--encoding auto" is
    // refused for a phone.dat too, although it only repeats the default.
    if (!format->takes_table_options && (table.order || args->has("--encoding")))
      return usage_error("--columns and --encoding are for CSV input, not " + std::string(format->shown_as));
  }

  const std::string& in_path = args->positional()[0];
  // Checked before the OutputFile is made, so that a clash is found while the input is still
  // untouched.
  if (std::optional<std::string> clash =
          find_file_clash({{in_path, in_path == "-" ? "standard input" : "the input " + in_path}},
                          {{*out_path, *out_path == "-" ? "standard output" : "-o " + *out_path}}))
    return files_clash(*clash);
  // Opened first: an output that cannot be written is said before the work.
  std::optional<OutputFile> out;
  // OutputFile reports trouble by throwing, unlike the Result values used elsewhere here. The
  // optional lets it be built inside the try and live on after it.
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
  // Refers to the opened input, which is declared first and therefore outlives it.
  ReadAheadInput ahead(**input);
  // Recorded now because detection fills `format` in, after which a guessed format looks the same
  // as a named one.
  const bool guessed = format == nullptr;
  if (guessed) {
    try {
      format = &import_format_of(ahead);
    } catch (const IoFailure& failure) {
      print_error(placed_in(in_path, read_failure(failure)) + "; nothing written\n");
      return kExitFailed;
    } catch (const std::bad_alloc&) {
      return out_of_memory("reading " + in_path + " ahead to tell its format", kExitFailed, "; nothing written");
    }
    // The same rule as for a named format, repeated because the format is known only now.
    if (!format->takes_table_options && (table.order || args->has("--encoding")))
      return usage_error(in_path + " reads as a " + std::string(format->shown_as) +
                         "; --columns and --encoding are for CSV input (--format csv reads it as CSV)");
  }
  const std::string shown_as(format->shown_as);
  std::optional<Result<ImportResult>> reading;
  try {
    // Failures of the input come back inside the Result; running out of memory is the exception
    // handled here. The optional keeps the result alive beyond the try.
    reading.emplace(format->read(ahead, table));
  } catch (const std::bad_alloc&) {
    return out_of_memory("reading " + in_path + " (" + shown_as + ")", kExitFailed, "; nothing written");
  }
  const Result<ImportResult>& read = *reading;
  if (!read) {
    print_error(placed_in(in_path, read.failure()) + "; nothing written\n");
    // A user who named the format gets no hint, since there was no guess to doubt.
    if (guessed && format_may_be_wrong(read.failure())) print_message(guessed_format_hint(*format));
    return kExitFailed;
  }
  const ImportResult& result = *read;
  for (const std::string& note : result.text_notes) print_message(note);
  print_problems(in_path, result);

  const std::string rows_called(format->rows_called);
  // One unusable row is enough to stop the run without --skip-bad: 3 bad rows of 5000 write
  // nothing. The problems were printed above in either case.
  if (result.unusable != 0 && !skip_bad) {
    print_message(in_path + ": " + std::to_string(result.unusable) + " of " + std::to_string(result.rows) +
                  " " + rows_called + " are unusable; nothing written (--skip-bad leaves them out)");
    return kExitFailed;
  }
  // Reached with --skip-bad when every row was left out, and also by an input without rows;
  // neither may produce a data file without records.
  if (result.ranges.empty()) {
    print_message("no usable rows in " + in_path + "; nothing written");
    return kExitFailed;
  }
  try {
    // A failed write returns before commit(), so a partly written file is not put in place.
    if (Result<void> written = write_data_file(*out, result.ranges, result.regions); !written)
      return output_failed(written.failure());
    out->commit();
  } catch (const OutputFailure& failure) {
    return output_failed(from_output_failure(failure));
  } catch (const std::bad_alloc&) {
    return out_of_memory("writing " + *out_path, kExitFailed, "; nothing written");
  }
  // Said after the commit, so the notes describe a file that exists. In the summary below, 1000
  // rows with 990 used give "10 left out"; the record count can be lower still, because
  // neighbouring prefixes of equal text share a record.
  print_changes(in_path, result);
  // Left out: the unusable rows, and (data files) the records no query reaches.
  print_error(formatted("pevro-data: wrote %s: %zu records from %llu %s of a %s (%llu left out) in %.2f s\n",
                        out_path->c_str(), result.ranges.size(), static_cast<unsigned long long>(result.used),
                        rows_called.c_str(), std::string(format->shown_as).c_str(),
                        static_cast<unsigned long long>(result.rows - result.used), seconds_since(start)));
  return kExitOk;
}

}  // namespace
}  // namespace pevro::tools
