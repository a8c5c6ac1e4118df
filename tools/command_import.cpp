// pevro-data import: a CSV or TSV of prefixes into a data file.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "command_support.h"
#include "commands.h"
#include "import_table.h"
#include "options.h"

namespace pevro::tools {

int run_import(const Arguments& arguments) {
  const Options args = Options::parse(arguments, {"-o", "--output", "--columns"}, {"--skip-bad"});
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

  const std::string& in_path = args.positional()[0];
  std::ifstream in_file;
  std::istream* in = &std::cin;
  if (in_path != "-") {
    in_file.open(in_path, std::ios::binary);
    if (!in_file) {
      std::cerr << "pevro-data: cannot open " << in_path << ": " << std::strerror(errno) << "\n";
      return kExitFailed;
    }
    in = &in_file;
  }
  const auto start = std::chrono::steady_clock::now();
  ImportResult result = import_table(*in, order);
  if (in->bad()) {
    std::cerr << "pevro-data: cannot read " << in_path << "\n";
    return kExitFailed;
  }

  // Enough to fix a file by; a file that is wrong throughout needs no more.
  constexpr std::size_t kShown = 1000;
  for (std::size_t i = 0; i < result.problems.size() && i < kShown; ++i)
    std::cerr << in_path << ":" << result.problems[i].line << ": " << result.problems[i].message << "\n";
  if (result.problems.size() > kShown)
    std::cerr << "pevro-data: ... and " << result.problems.size() - kShown << " more unusable rows\n";

  if (!result.problems.empty() && !skip_bad) {
    std::cerr << "pevro-data: " << result.problems.size() << " of " << result.rows
              << " rows are unusable; nothing written (--skip-bad leaves them out)\n";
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
  std::fprintf(stderr, "pevro-data: wrote %s: %zu records from %llu rows (%zu left out) in %.2f s\n",
               out_path->c_str(), result.ranges.size(), static_cast<unsigned long long>(result.used),
               result.problems.size(), seconds_since(start));
  return kExitOk;
}

}  // namespace pevro::tools
