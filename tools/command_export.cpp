// pevro-data export: a data file as UTF-8 CSV, to edit in a spreadsheet and
// bring back with import.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "atomic_file.h"
#include "command_support.h"
#include "commands.h"
#include "export_table.h"
#include "options.h"

namespace pevro::tools {

int run_export(const Arguments& arguments) {
  const Options args = Options::parse(arguments, {"-o", "--output"}, {"--bom"});
  if (!args.error().empty()) return usage_error(args.error());
  if (args.positional().size() != 1) return usage_error("export takes one data file");
  const std::string& path = args.positional()[0];
  const std::optional<std::string> out_path = args.value("-o", "--output");
  if (out_path && *out_path != "-" && same_file(path, *out_path))
    return usage_error("-o " + *out_path + " names the data file; write the CSV elsewhere");

  std::string bytes;
  std::string error;
  if (!read_whole_file(path, bytes, error)) {
    std::cerr << "pevro-data: " << error << "\n";
    return kExitFailed;
  }
  ExportResult result = export_table(bytes);
  // Spreadsheets on Windows read a CSV as UTF-8 only after this mark;
  // import drops it again.
  if (args.has("--bom")) result.csv.insert(0, "\xEF\xBB\xBF");
  for (const ExportNote& note : result.notes) std::cerr << path << ":" << note.line << ": " << note.message << "\n";
  if (!result.error.empty()) {
    std::cerr << path << ":" << result.error_line << ": " << result.error << "; nothing written\n";
    return kExitFailed;
  }
  try {
    if (out_path && *out_path != "-") {
      AtomicFile out(*out_path);
      out.write(result.csv);
      out.commit();
    } else {
      std::fwrite(result.csv.data(), 1, result.csv.size(), stdout);
      if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::cerr << "pevro-data: cannot write standard output: " << io_error_text(errno) << "\n";
        return kExitFailed;
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "pevro-data: " << e.what() << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace pevro::tools
