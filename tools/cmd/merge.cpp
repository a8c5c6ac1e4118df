// pevro-data merge: data sets merged prefix by prefix into one data file,
// the first source that covers a prefix giving its answer.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cmd/commands.h"
#include "cmd/console.h"
#include "cmd/options.h"
#include "cmd/sources.h"
#include "compare/change_tables.h"
#include "compare/source_merge.h"
#include "datafile/range_writer.h"
#include "import/change_notes.h"
#include "import/formats.h"
#include "output_file.h"

namespace pevro::tools {
namespace {
int run_merge(const Arguments& arguments);
}  // namespace

// The formats come from the format table, so the help is made once, before
// main runs.
const std::string kMergeDetails =
    "Merges data sets prefix by prefix into one data file. The SOURCEs come in\n"
    "order of trust: for each prefix the first source that covers it gives its\n"
    "answer, all four fields of it. Each SOURCE is a data file, a phone.dat file\n"
    "or a CSV as import reads it, known by its bytes; \"default\" names the\n"
    "installed default set (\"./default\" is a file of that name), \"-\" standard\n"
    "input. A data file is read as a query reads it, so \"merge A\" writes what A\n"
    "answers, and a CSV of edits before a data file changes those prefixes inside\n"
    "its ranges with no range split by hand:\n"
    "\n"
    "  pevro-data merge -o new.dat edits.csv pevro.dat\n"
    "\n"
    "  -o, --output FILE  the data file to write (default: standard output); it\n"
    "                     replaces FILE whole once complete, so it may name a\n"
    "                     data file among the SOURCEs (not one it writes into:\n"
    "                     standard output, /dev/fd/N, a FIFO)\n"
    "  --report FILE      every difference as CSV, one row per range (written\n"
    "                     before the data file, so that a report that cannot be\n"
    "                     written leaves the data file as it was): low,high,\n"
    "                     source,differs,province,city,area_code,card_type, then\n"
    "                     written_from and the written answer's four fields;\n"
    "                     differs names place, area_code, card_type, fills\n"
    "  --fill             a later source fills the 未知 fields of the answer\n"
    "                     written: its card type, and its city, area code or\n"
    "                     province where the place agrees (the default set's\n"
    "                     card type under a place of yours)\n"
    "  --format FMT       read every SOURCE but default as FMT, one of\n"
    "                     " + import_format_names() + ", whatever its bytes look like\n" +
    kSourceTableOptionsHelp +
    "  --skip-bad         leave a source's unusable rows out instead of writing\n"
    "                     nothing\n"
    "\n"
    "The format of a SOURCE is known by its bytes, the first of these that fits:\n" +
    import_formats_help() +
    "\n"
    "Every source is held to import's rules, so the output passes check --strict;\n"
    "what a source's rows are changed to (provinces in the short form, card types\n"
    "in full) is said. Standard error gets a summary per source: the prefixes it\n"
    "gave, and of those a source before it gave, how many it answers the same,\n"
    "with another place, area code or card type, with a field the written answer\n"
    "has as 未知 (filled with --fill), and where it says 未知 itself.\n"
    "Exit status 0 when written, 1 when nothing was written.\n";

const Command kMergeCommand{
    "merge",
    "pevro-data merge [-o FILE] [--report FILE] [--fill] [--format FMT] [--skip-bad] [--encoding ENC] [--columns "
    "ORDER] SOURCE...",
    "merges data files, phone.dat files and CSVs prefix by prefix, the first\n"
    "        source that covers a prefix winning; \"default\" is the default set",
    kMergeDetails.c_str(),
    run_merge,
};

namespace {

struct ReadSource {
  SourceFile file;
  TableOptions table;  // how a CSV source is read
  ImportResult rows;
};

void print_problems(const ReadSource& source) {
  // The readers keep the first thousand: enough to fix a file by.
  for (Failure problem : source.rows.problems) {
    problem.file = source.file.shown;
    print_error(describe(problem) + "\n");
  }
  if (source.rows.unusable > source.rows.problems.size())
    print_message("... and " + std::to_string(source.rows.unusable - source.rows.problems.size()) +
                  " more unusable " + std::string(source.file.format->rows_called) + " in " + source.file.shown);
}

// "edits.csv (CSV): gave 12 prefixes; 3 a source before it gave: ..."
std::string tally_line(const ReadSource& source, const SourceTally& t, bool fill) {
  const std::string& name = source.file.name == "-" ? source.file.shown : source.file.name;
  std::string line = formatted("%s (%s): gave %lld prefixes", name.c_str(),
                               std::string(source.file.format->shown_as).c_str(), static_cast<long long>(t.gave));
  if (t.covered_before == 0) return line;
  line += formatted(
      "; of %lld an earlier source gave, it answers %lld the same, %lld with another place, %lld another area "
      "code, %lld another card type, %lld %s, %lld with 未知 where that source knows",
      static_cast<long long>(t.covered_before), static_cast<long long>(t.same), static_cast<long long>(t.other_place),
      static_cast<long long>(t.other_area_code), static_cast<long long>(t.other_card_type),
      static_cast<long long>(t.fills), fill ? "where it filled 未知 fields" : "with 未知 fields it could fill (--fill)",
      static_cast<long long>(t.knows_less));
  return line;
}

int run_merge(const Arguments& arguments) {
  const Result<Options> args = Options::parse(
      arguments, {"-o", "--output", "--report", "--format", "--encoding", "--columns"}, {"--fill", "--skip-bad"});
  if (!args) return usage_error(args.failure().message);
  const std::vector<std::string>& names = args->positional();
  if (names.empty()) return usage_error("merge needs at least one SOURCE");
  if (std::count(names.begin(), names.end(), "-") > 1) return usage_error("standard input (\"-\") can be one SOURCE only");
  const Result<const ImportFormat*> named = named_format(*args);
  if (!named) return usage_error(named.failure().message);
  const ImportFormat* const forced = *named;
  const std::string out_path = args->value("-o", "--output").value_or("-");
  const std::optional<std::string> report_path = args->value("--report");
  const bool fill = args->has("--fill");
  const bool skip_bad = args->has("--skip-bad");
  if (report_path && *report_path == "-" && out_path == "-")
    return usage_error("the data file and the report cannot both go to standard output");

  const auto start = std::chrono::steady_clock::now();
  std::vector<ReadSource> sources;
  // Merge reads every source whole before it writes, so -o may update a
  // data file among them by replacing it, but not by writing into it where
  // it stands (`>> my.dat`, /dev/fd/N, a FIFO); replacing a phone.dat or
  // CSV would lose it for a file of another format, and the report
  // replaces no source at all.
  std::vector<RunFile> data_files;
  std::vector<RunFile> other_sources;
  for (const std::string& name : names) {
    Result<SourceFile> file = open_source(name, forced);
    if (!file) {
      print_message(describe(file.failure()) + "; nothing written");
      return kExitFailed;
    }
    (file->format->name == "data" ? data_files : other_sources).push_back(file->as_input());
    sources.push_back(ReadSource{std::move(*file), {}, {}});
  }
  std::vector<const ImportFormat*> formats;
  for (const ReadSource& source : sources) formats.push_back(source.file.format);
  Result<std::vector<TableOptions>> tables = source_table_options(*args, formats);
  if (!tables) return usage_error(tables.failure().message);
  for (std::size_t i = 0; i < sources.size(); ++i) sources[i].table = (*tables)[i];
  const RunFile out_file{out_path, out_path == "-" ? "standard output" : "-o " + out_path};
  std::vector<RunFile> outputs{out_file};
  if (report_path) outputs.push_back({*report_path, *report_path == "-" ? "standard output" : "--report " + *report_path});
  std::optional<std::string> clash = find_file_clash(other_sources, outputs);
  if (!clash && report_path) clash = find_file_clash(data_files, {outputs[1]});
  if (!clash && written_in_place(out_path)) clash = find_file_clash(data_files, {out_file});
  if (clash) return files_clash(*clash);
  // Opened before the work: an output that cannot be written is said first.
  std::optional<OutputFile> out;
  std::optional<OutputFile> report;
  try {
    out.emplace(out_path);
    if (report_path) report.emplace(*report_path);
  } catch (const OutputFailure& failure) {
    return output_failed(from_output_failure(failure));
  }

  std::uint64_t unusable = 0;
  for (ReadSource& source : sources) {
    std::optional<Result<ImportResult>> reading;
    try {
      reading.emplace(source.file.format->read(*source.file.ahead, source.table));
    } catch (const std::bad_alloc&) {
      return out_of_memory("reading " + source.file.shown + " (" + std::string(source.file.format->shown_as) + ")",
                           kExitFailed, "; nothing written");
    }
    Result<ImportResult>& rows = *reading;
    if (!rows) {
      Failure failure = rows.failure();
      failure.file = source.file.shown;
      print_error(describe(failure) + "; nothing written\n");
      if (source.file.guessed && format_may_be_wrong(rows.failure())) print_message(guessed_format_hint(*source.file.format));
      return kExitFailed;
    }
    source.rows = std::move(*rows);
    source.file.ahead.reset();  // read: only its rows are needed now
    source.file.input.reset();
    for (const std::string& note : source.rows.text_notes) print_message(note);
    print_problems(source);
    unusable += source.rows.unusable;
  }
  if (unusable != 0 && !skip_bad) {
    print_message(std::to_string(unusable) + " rows of the sources are unusable; nothing written (--skip-bad leaves "
                  "them out)");
    return kExitFailed;
  }

  std::vector<const ImportResult*> rows;
  for (const ReadSource& source : sources) rows.push_back(&source.rows);
  std::optional<MergedData> merging;
  try {
    merging.emplace(merge_sources(rows, MergeOptions{.fill = fill, .keep_differences = report.has_value()}));
  } catch (const std::bad_alloc&) {
    return out_of_memory("merging the sources", kExitFailed, "; nothing written");
  }
  const MergedData& merged = *merging;
  if (merged.ranges.empty()) {
    print_message("no source covers any prefix; nothing written");
    return kExitFailed;
  }

  // Both are written whole before either is put in place, and the report
  // goes in place first, so that status 1 still means that no data file
  // was written: a report that cannot be written (a full disk, /dev/full)
  // leaves the old data file.
  std::vector<std::string> source_names;
  for (const ReadSource& source : sources) source_names.push_back(source.file.name);
  if (report) {
    try {
      report->write(merge_report_csv(merged, source_names));
      report->sync();
    } catch (const OutputFailure& failure) {
      return output_failed(from_output_failure(failure), "; nothing written");
    } catch (const std::bad_alloc&) {
      return out_of_memory("the report " + *report_path, kExitFailed, "; nothing written");
    }
  }
  try {
    if (Result<void> written = write_data_file(*out, merged.ranges, merged.regions); !written)
      return output_failed(written.failure(), "; nothing written");
  } catch (const std::bad_alloc&) {
    return out_of_memory("writing " + out_file.named, kExitFailed, "; nothing written");
  }
  try {
    if (report) report->commit();
  } catch (const OutputFailure& failure) {
    return output_failed(from_output_failure(failure), "; nothing written");
  }
  try {
    out->commit();
  } catch (const OutputFailure& failure) {
    if (report) print_message("wrote the report " + *report_path + ", but not the data file:");
    return output_failed(from_output_failure(failure), report ? "" : "; nothing written");
  }

  for (const ReadSource& source : sources)
    for (const std::string& note : change_notes(source.file.shown, source.rows)) print_message(note);
  std::int64_t prefixes = 0;
  for (const RangeLine& r : merged.ranges) prefixes += std::int64_t{r.high} - r.low + 1;
  print_error(formatted("pevro-data: wrote %s: %zu records for %lld prefixes from %zu sources in %.2f s\n",
                        out_path == "-" ? "standard output" : out_path.c_str(), merged.ranges.size(),
                        static_cast<long long>(prefixes), sources.size(), seconds_since(start)));
  for (std::size_t i = 0; i < sources.size(); ++i)
    print_message(std::to_string(i + 1) + ". " + tally_line(sources[i], merged.tallies[i], fill));

  if (report) {
    print_message("wrote the report " + *report_path + ": " + std::to_string(merged.differences.size()) +
                  " ranges where a source's answer differs from the one written");
  }
  return kExitOk;
}

}  // namespace
}  // namespace pevro::tools
