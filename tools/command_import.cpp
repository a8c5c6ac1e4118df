// pevro-data import: a CSV or TSV of prefixes into a data file.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "command_support.h"
#include "commands.h"
#include "import_phonedat.h"
#include "import_table.h"
#include "input_text.h"
#include "options.h"
#include "province_names.h"

namespace pevro::tools {
namespace {

std::optional<InputEncoding> encoding_named(const std::string& name) {
  if (name == "utf-8" || name == "utf8" || name == "UTF-8") return InputEncoding::kUtf8;
  if (name == "gbk" || name == "GBK" || name == "gb18030" || name == "GB18030") return InputEncoding::kGbk;
  return std::nullopt;
}

void print_problems(const std::string& in_path, const ImportResult& result, bool phonedat) {
  // Enough to fix a file by; a file that is wrong throughout needs no more.
  constexpr std::size_t kShown = 1000;
  for (std::size_t i = 0; i < result.problems.size() && i < kShown; ++i) {
    const ImportProblem& p = result.problems[i];
    if (phonedat) {
      std::cerr << in_path << ": index entry " << p.line << ": " << p.message << "\n";
      continue;
    }
    std::cerr << in_path << ":" << p.line << ":";
    if (p.column != 0) std::cerr << p.column << ":";
    std::cerr << " " << p.message << "\n";
  }
  if (result.problems.size() > kShown)
    std::cerr << "pevro-data: ... and " << result.problems.size() - kShown << " more unusable rows\n";
}

// What import did to the text beyond copying it, so that no change goes
// unsaid.
void print_changes(const std::string& in_path, const InputText& input, const ImportResult& result) {
  if (input.read_as_gb18030 && input.first_non_utf8_line != 0)
    std::cerr << "pevro-data: " << in_path << " is not UTF-8 (line " << input.first_non_utf8_line
              << "); read it as GB18030 (--encoding utf-8 reads it as UTF-8)\n";
  else if (input.read_as_gb18030)
    std::cerr << "pevro-data: read " << in_path << " as GB18030\n";
  if (result.filled_unknown != 0)
    std::cerr << "pevro-data: " << result.filled_unknown
              << " entries had an empty province, city or area code; written as 未知\n";
  if (result.shortened_provinces.empty()) return;
  std::uint64_t rows = 0;
  std::string forms;
  for (const auto& [name, count] : result.shortened_provinces) {
    rows += count;
    forms += (forms.empty() ? "" : ", ") + name + " -> " + province_short_form(name).value_or(name) + " (" +
             std::to_string(count) + ")";
  }
  std::cerr << "pevro-data: wrote the province of " << rows
            << " rows in its short form, as the default set does: " << forms << "\n";
}

// The table in `bytes`, read by the CSV/TSV rules; false (after saying why)
// when it cannot be read at all.
bool read_table(const std::string& in_path, const std::string& bytes, InputEncoding encoding,
                const std::optional<std::vector<Column>>& order, InputText& input, ImportResult& result) {
  input = decode_input(bytes, encoding);
  if (!input.error.empty()) {
    std::cerr << in_path << ":" << input.error_line << ": " << input.error << "; nothing written\n";
    return false;
  }
  result = import_table(input.utf8, order);
  if (!result.fatal.empty()) {
    std::cerr << in_path << ": " << result.fatal << "; nothing written\n";
    return false;
  }
  return true;
}

bool read_phonedat_file(const std::string& in_path, const std::string& bytes, ImportResult& result) {
  const PhoneDat dat = read_phonedat(bytes);
  if (dat.error) {
    std::cerr << in_path << ": ";
    if (dat.error->entry >= 0) std::cerr << "index entry " << dat.error->entry << ", ";
    std::cerr << "byte " << dat.error->byte_offset << ": " << dat.error->message << "; nothing written\n";
    return false;
  }
  result = import_phonedat(dat);
  return true;
}

}  // namespace

int run_import(const Arguments& arguments) {
  const Options args =
      Options::parse(arguments, {"-o", "--output", "--columns", "--encoding", "--format"}, {"--skip-bad"});
  if (!args.error().empty()) return usage_error(args.error());
  std::optional<std::string> out_path = args.value("-o", "--output");
  if (!out_path) return usage_error("import needs -o FILE");
  if (args.positional().size() != 1) return usage_error("import takes one input file");
  const bool skip_bad = args.has("--skip-bad");
  std::optional<std::vector<Column>> order;
  if (std::optional<std::string> order_text = args.value("--columns")) {
    std::string error;
    order = parse_column_order(*order_text, error);
    if (!order) return usage_error(error);
  }
  InputEncoding encoding = InputEncoding::kDetect;
  if (std::optional<std::string> name = args.value("--encoding")) {
    std::optional<InputEncoding> named = encoding_named(*name);
    if (!named) return usage_error("unknown encoding \"" + *name + "\" (use utf-8 or gbk)");
    encoding = *named;
  }

  const std::string format = args.value("--format").value_or("csv");
  if (format != "csv" && format != "phonedat") return usage_error("unknown format \"" + format + "\" (use csv or phonedat)");
  const bool phonedat = format == "phonedat";
  if (phonedat && (order || args.has("--encoding")))
    return usage_error("--columns and --encoding are for CSV input, not phone.dat");

  const std::string& in_path = args.positional()[0];
  if (in_path != "-" && same_file(in_path, *out_path))
    return usage_error("-o " + *out_path + " names the input file; write the data file elsewhere");

  const auto start = std::chrono::steady_clock::now();
  std::string bytes;
  std::string error;
  if (!read_whole_file(in_path, bytes, error)) {
    std::cerr << "pevro-data: " << error << "\n";
    return kExitFailed;
  }
  InputText input;
  ImportResult result;
  const bool readable =
      phonedat ? read_phonedat_file(in_path, bytes, result) : read_table(in_path, bytes, encoding, order, input, result);
  if (!readable) return kExitFailed;
  print_problems(in_path, result, phonedat);

  if (!result.problems.empty() && !skip_bad) {
    std::cerr << "pevro-data: " << in_path << ": " << result.problems.size() << " of " << result.rows
              << (phonedat ? " entries" : " rows")
              << " are unusable; nothing written (--skip-bad leaves them out)\n";
    return kExitFailed;
  }
  if (result.ranges.empty()) {
    std::cerr << "pevro-data: no usable rows in " << in_path << "; nothing written\n";
    return kExitFailed;
  }
  try {
    AtomicFile out(*out_path);
    write_ranges(out, result.ranges, result.regions);
    out.commit();
  } catch (const std::exception& e) {
    std::cerr << "pevro-data: " << e.what() << "\n";
    return kExitFailed;
  }
  print_changes(in_path, input, result);
  std::fprintf(stderr, "pevro-data: wrote %s: %zu records from %llu %s (%zu left out) in %.2f s\n",
               out_path->c_str(), result.ranges.size(), static_cast<unsigned long long>(result.used),
               phonedat ? "entries" : "rows", result.problems.size(), seconds_since(start));
  return kExitOk;
}

}  // namespace pevro::tools
