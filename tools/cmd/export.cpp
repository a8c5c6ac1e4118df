// pevro-data export: a data file as UTF-8 CSV, to edit in a spreadsheet and
// bring back with import.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cmd/commands.h"
#include "cmd/console.h"
#include "cmd/options.h"
#include "common/input_file.h"
#include "datafile/export_table.h"
#include "io_failure.h"
#include "output_file.h"

namespace pevro::tools {
namespace {
int run_export(const Arguments& arguments);
}  // namespace

const Command kExportCommand{
    "export",
    "pevro-data export [-o FILE] [--bom] DATAFILE",
    "writes a data file as UTF-8 CSV, one row per record, for editing\n"
    "and import",
    "Writes DATAFILE (\"-\": standard input) as UTF-8 CSV, to standard output\n"
    "unless -o names a file, with the header\n"
    "low,high,province,city,area_code,card_type and one row per record, in file\n"
    "order. import of that CSV gives back the same file when check --strict\n"
    "passes on it and its records are sorted and merged.\n"
    "\n"
    "  -o, --output FILE  where to write (\"-\": standard output); never DATAFILE\n"
    "  --bom              start with a UTF-8 byte order mark, which spreadsheets\n"
    "                     on Windows need to read the CSV as UTF-8 (import drops\n"
    "                     it)\n"
    "\n"
    "A record whose text does not decode or is not four fields is exported as\n"
    "the window shows it and named on standard error. Exit status 1, with\n"
    "nothing written, when a record does not read or a line is longer than\n"
    "1 MiB. A DATAFILE that is a pipe cannot be read twice to make sure\n"
    "first: written to standard output or a pipe, its CSV then stops before\n"
    "that record, and says so.\n",
    run_export,
};

namespace {

// The CSV into the output, the notes to standard error; either may be
// left out, for a pass that only looks.
class ExportTo final : public ExportSink {
 public:
  ExportTo(OutputFile* out, const std::string* notes_about) : out_(out), notes_about_(notes_about) {}
  void write(std::string_view csv) override {
    if (out_) out_->write(csv);
  }
  void note(const ExportNote& note) override {
    if (notes_about_) print_error(*notes_about_ + ":" + std::to_string(note.line) + ": " + note.message + "\n");
  }

 private:
  OutputFile* out_;
  const std::string* notes_about_;
};

int refuse(const std::string& path, Failure failure, std::string_view consequence) {
  failure.file = path;
  print_error(describe(failure) + std::string(consequence) + "\n");
  return kExitFailed;
}

int run_export(const Arguments& arguments) {
  const Result<Options> args = Options::parse(arguments, {"-o", "--output"}, {"--bom"});
  if (!args) return usage_error(args.failure().message);
  if (args->positional().size() != 1) return usage_error("export takes one data file");
  const std::string& path = args->positional()[0];
  const std::string out_path = args->value("-o", "--output").value_or("-");
  if (std::optional<std::string> clash =
          find_file_clash({{path, path == "-" ? "standard input" : "the data file " + path}},
                          {{out_path, out_path == "-" ? "standard output" : "-o " + out_path}}))
    return files_clash(*clash);

  try {
    OutputFile out(out_path);
    Result<std::unique_ptr<Input>> input = open_input(path);
    if (!input) {
      print_message(describe(input.failure()));
      return kExitFailed;
    }
    // A CSV without the records after one that does not read would lose
    // them unsaid. A replaced file is only put in place once whole; what
    // cannot be taken back (standard output, a pipe) is written only after
    // a first pass found every record readable, where the data file can be
    // read twice.
    bool notes_given = false;
    if (out.kind() != OutputFile::Kind::kReplace && (*input)->rewind()) {
      ExportTo look(nullptr, &path);
      if (Result<std::uint64_t> looked = export_table(**input, look); !looked)
        return refuse(path, looked.failure(), "; nothing written");
      (*input)->rewind();
      notes_given = true;
    }
    // Spreadsheets on Windows read a CSV as UTF-8 only after this mark;
    // import drops it again.
    if (args->has("--bom")) out.write("\xEF\xBB\xBF");
    ExportTo sink(&out, notes_given ? nullptr : &path);
    if (Result<std::uint64_t> exported = export_table(**input, sink); !exported) {
      if (out.kind() == OutputFile::Kind::kReplace) return refuse(path, exported.failure(), "; nothing written");
      out.flush();
      return refuse(path, exported.failure(), "; the CSV written stops before this record");
    }
    out.commit();
  } catch (const OutputFailure& failure) {
    return output_failed(from_output_failure(failure));
  } catch (const IoFailure& failure) {  // starting the data file again
    return refuse(path, read_failure(failure), "");
  }
  return kExitOk;
}

}  // namespace
}  // namespace pevro::tools
