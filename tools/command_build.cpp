// pevro-data build: the default data set from libphonenumber's place
// descriptions. The only part of the toolkit that needs the library.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "area_codes.h"
#include "atomic_file.h"
#include "command_support.h"
#include "commands.h"
#include "default_data.h"
#include "options.h"
#include "phone_library.h"
#include "segment_table.h"

#ifndef PEVRO_SEGMENTS_FILE
#define PEVRO_SEGMENTS_FILE "segments.tsv"
#endif

namespace pevro::tools {
namespace {

// The installed segment table, share/pevro/segments.tsv beside the bin
// folder this program runs from; the build tree's copy when there is none
// (a program run from its build folder).
std::string default_segments_path() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path installed = exe.parent_path() / ".." / "share" / "pevro" / "segments.tsv";
    if (std::filesystem::is_regular_file(installed, ec)) return installed.lexically_normal().string();
  }
  return PEVRO_SEGMENTS_FILE;
}

}  // namespace

int run_build(const Arguments& arguments) {
  const Options args = Options::parse(arguments, {"-o", "--output", "--segments"}, {});
  if (!args.error().empty()) return usage_error(args.error());
  if (!args.positional().empty()) return usage_error("build takes no file argument; use -o FILE");
  const std::string out_path = args.value("-o", "--output").value_or("pevro.dat");
  const std::string segments_path = args.value("--segments").value_or(default_segments_path());

  const auto start = std::chrono::steady_clock::now();
  // Read here rather than by the table's own load, so a failure shows the
  // operating system's reason as every other message does.
  std::string table_text;
  std::string read_error;
  if (!read_whole_file(segments_path, table_text, read_error)) {
    std::cerr << "pevro-data: " << read_error << "\n";
    return kExitFailed;
  }
  std::vector<std::string> errors;
  std::istringstream table_in(table_text);
  std::optional<SegmentTable> segments = SegmentTable::parse(table_in, errors);
  for (const std::string& e : errors) std::cerr << "pevro-data: " << segments_path << ": " << e << "\n";
  if (!segments || !errors.empty()) return kExitFailed;

  PhoneLibrary library;
  AreaCodeTable area_codes = AreaCodeTable::build(library);
  DefaultData data = make_default_data(
      [&library](std::int32_t prefix) { return library.describe_mobile_prefix(prefix); }, area_codes,
      *segments);
  try {
    AtomicFile out(out_path);
    write_ranges(out, data.ranges, data.regions);
    out.commit();
  } catch (const std::exception& e) {
    std::cerr << "pevro-data: " << e.what() << "\n";
    return kExitFailed;
  }

  const double total = kLastMobilePrefix - kFirstMobilePrefix + 1;
  std::fprintf(stderr,
               "pevro-data: wrote %s: %zu records covering %zu of %.0f prefixes (%.1f%%) in %.2f s\n"
               "pevro-data: %zu with a place, %zu with a card type only (%zu of those in blocks without a place)\n"
               "pevro-data: %zu area codes known; %zu prefixes without an area code, %zu without an operator\n",
               out_path.c_str(), data.ranges.size(), data.prefixes, total, 100.0 * data.prefixes / total,
               seconds_since(start), data.placed, data.card_type_only, data.place_withheld, area_codes.size(),
               data.no_area_code, data.no_operator);
  for (const std::string& place : data.unresolved_places)
    std::cerr << "pevro-data: no area code for " << place << "\n";
  return kExitOk;
}

}  // namespace pevro::tools
