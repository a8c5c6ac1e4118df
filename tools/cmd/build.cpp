// pevro-data build: the default data set from libphonenumber's place
// descriptions. The only part of the toolkit that needs the library.
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/commands.h"
#include "cmd/console.h"
#include "cmd/installed_files.h"
#include "cmd/options.h"
#include "common/files.h"
#include "datafile/mobile_prefixes.h"
#include "datafile/range_writer.h"
#include "dataset/area_codes.h"
#include "dataset/default_data.h"
#include "dataset/phone_library.h"
#include "dataset/segment_table.h"
#include "output_file.h"

namespace pevro::tools {
namespace {
int run_build(const Arguments& arguments);
}  // namespace

const Command kBuildCommand{
    "build",
    "pevro-data build [-o FILE] [--segments TABLE]",
    "writes the default data set: Chinese mobile prefixes with\n"
    "libphonenumber's places and the segment table's card types",
    "Writes a data file of every 7-digit mobile prefix the segment table lists,\n"
    "with libphonenumber's place for it where the library has one; elsewhere the\n"
    "record carries the card type alone, with \"未知\" as province, city and area\n"
    "code. The segment table has one segment a line, PREFIX<TAB>CARD TYPE, the\n"
    "longest matching prefix winning; a third column \"noplace\" marks blocks\n"
    "without a home city (satellite phones), which never name a place.\n"
    "\n"
    "  -o, --output FILE  where to write (default: pevro.dat); written whole or\n"
    "                     not at all\n"
    "  --segments TABLE   the segment table (default: share/pevro/segments.tsv\n"
    "                     beside the installed program, else the build's copy)\n",
    run_build,
};

namespace {

int run_build(const Arguments& arguments) {
  const Result<Options> args = Options::parse(arguments, {"-o", "--output", "--segments"}, {});
  if (!args) return usage_error(args.failure().message);
  if (!args->positional().empty()) return usage_error("build takes no file argument; use -o FILE");
  const std::string out_path = args->value("-o", "--output").value_or("pevro.dat");
  const std::string segments_path = args->value("--segments").value_or(default_segment_table());

  if (std::optional<std::string> clash = find_file_clash({{segments_path, "the segment table " + segments_path}},
                                                         {{out_path, out_path == "-" ? "standard output" : "-o " + out_path}}))
    return files_clash(*clash);
  // Opened first: an output that cannot be written is said before the work.
  std::optional<OutputFile> out;
  try {
    out.emplace(out_path);
  } catch (const OutputFailure& failure) {
    return output_failed(from_output_failure(failure));
  }
  const auto start = std::chrono::steady_clock::now();
  // Read here rather than by the table's parser, so a failure shows the
  // operating system's reason as every other message does.
  const Result<std::string> table_text = read_whole_file(segments_path);
  if (!table_text) {
    print_message(describe(table_text.failure()));
    return kExitFailed;
  }
  std::vector<Failure> bad_lines;
  std::istringstream table_in(*table_text);
  const SegmentTable segments = SegmentTable::parse(table_in, bad_lines);
  for (const Failure& bad : bad_lines) print_message(segments_path + ": " + describe(bad));
  if (!bad_lines.empty()) return kExitFailed;

  PhoneLibrary library;
  AreaCodeTable area_codes = AreaCodeTable::build(library);
  DefaultData data = make_default_data(
      [&library](std::int32_t prefix) { return library.describe_mobile_prefix(prefix); }, area_codes, segments);
  if (Result<void> written = write_data_file(*out, data.ranges, data.regions); !written)
    return output_failed(written.failure());
  try {
    out->commit();
  } catch (const OutputFailure& failure) {
    return output_failed(from_output_failure(failure));
  }

  const double total = kLastMobilePrefix - kFirstMobilePrefix + 1;
  print_error(formatted(
      "pevro-data: wrote %s: %zu records covering %zu of %.0f prefixes (%.1f%%) in %.2f s\n"
      "pevro-data: %zu with a place, %zu with a card type only (%zu of those in blocks without a place)\n"
      "pevro-data: %zu area codes known; %zu prefixes without an area code, %zu without an operator\n",
      out_path.c_str(), data.ranges.size(), data.prefixes, total, 100.0 * data.prefixes / total,
      seconds_since(start), data.placed, data.card_type_only, data.place_withheld, area_codes.size(),
      data.no_area_code, data.no_operator));
  for (const std::string& place : data.unresolved_places) print_message("no area code for " + place);
  return kExitOk;
}

}  // namespace
}  // namespace pevro::tools
