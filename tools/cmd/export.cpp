// pevro-data export: a data file as UTF-8 CSV, to edit in a spreadsheet and
// bring back with import.
#include <optional>
#include <string>
#include <vector>

#include "cmd/commands.h"
#include "cmd/console.h"
#include "cmd/options.h"
#include "common/files.h"
#include "datafile/atomic_file.h"
#include "datafile/export_table.h"

namespace pevro::tools {
namespace {
int run_export(const Arguments& arguments);
}  // namespace

const Command kExportCommand{
    "export",
    "pevro-data export [-o FILE] [--bom] DATAFILE",
    "writes a data file as UTF-8 CSV, one row per record, for editing and import",
    "Writes DATAFILE as UTF-8 CSV (to standard output unless -o is given) with\n"
    "the header low,high,province,city,area_code,card_type and one row per\n"
    "record, in file order. import of that CSV gives back the same file when\n"
    "check --strict passes on it and its records are sorted and merged.\n"
    "--bom starts the CSV with a UTF-8 byte order mark, which spreadsheets on\n"
    "Windows need to read it as UTF-8 (import drops it).\n"
    "A record whose text does not decode or is not four fields is exported as\n"
    "the window shows it and named on standard error. Exit status 1, with\n"
    "nothing written, when a record does not read.\n",
    run_export,
};

namespace {

Result<void> write_file(const std::string& path, const std::string& bytes) {
  Result<AtomicFile> out = AtomicFile::create(path);
  if (!out) return out.failure();
  out->write(bytes);
  return out->commit();
}

int run_export(const Arguments& arguments) {
  const Result<Options> args = Options::parse(arguments, {"-o", "--output"}, {"--bom"});
  if (!args) return usage_error(args.failure().message);
  if (args->positional().size() != 1) return usage_error("export takes one data file");
  const std::string& path = args->positional()[0];
  const std::optional<std::string> out_path = args->value("-o", "--output");
  if (out_path && *out_path != "-" && same_file(path, *out_path))
    return usage_error("-o " + *out_path + " names the data file; write the CSV elsewhere");

  const Result<std::string> bytes = read_whole_file(path);
  if (!bytes) {
    print_message(describe(bytes.failure()));
    return kExitFailed;
  }
  std::vector<ExportNote> notes;
  Result<ExportedTable> exported = export_table(*bytes, notes);
  for (const ExportNote& note : notes) print_error(path + ":" + std::to_string(note.line) + ": " + note.message + "\n");
  if (!exported) {
    Failure failure = exported.failure();
    failure.file = path;
    print_error(describe(failure) + "; nothing written\n");
    return kExitFailed;
  }
  std::string& csv = exported->csv;
  // Spreadsheets on Windows read a CSV as UTF-8 only after this mark;
  // import drops it again.
  if (args->has("--bom")) csv.insert(0, "\xEF\xBB\xBF");
  if (out_path && *out_path != "-") {
    if (Result<void> written = write_file(*out_path, csv); !written) {
      print_message(describe(written.failure()));
      return kExitFailed;
    }
    return kExitOk;
  }
  print(csv);
  if (Result<void> flushed = flush_output(); !flushed) {
    print_message(describe(flushed.failure()));
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace
}  // namespace pevro::tools
