// pevro-data diff: what changed between two data sets, prefix by prefix.
#include <new>
#include <optional>
#include <string>

#include "cmd/commands.h"
#include "cmd/console.h"
#include "cmd/options.h"
#include "cmd/sources.h"
#include "compare/answer_diff.h"
#include "compare/change_tables.h"
#include "compare/shown_answers.h"
#include "datafile/answered_keys.h"

namespace pevro::tools {
namespace {
// Brings two sources into one form, ImportResult, and compares those. run_diff opens both files,
// settles the table options of each and checks for clashes before answers_of reads them, one after
// the other, into sets. From there on diff_answers works on the two sets alone, and report or
// diff_csv turns its result into the text to print. The failures handled on the way return
// kExitUsage, which leaves kExitFailed free to mean that the sets differ.
int run_diff(const Arguments& arguments);
}  // namespace

// The formats and the table options' help come from the format table and
// merge's, so the help is made once, before main runs.
const std::string kDiffDetails =
    "Compares what OLD and NEW answer for every prefix, as queries see them: a\n"
    "prefix no record covers answers 未知 four times, like one a record of 未知\n"
    "covers. Each is a data file, read as a query reads it (its four fields as\n"
    "the window shows them), or a phone.dat file or a CSV as import reads it,\n"
    "known by its bytes as import knows them; \"default\" names the installed\n"
    "default set. A prefix changes in one or more kinds:\n"
    "\n"
    "  gained     a place (province or city) where there was none\n"
    "  lost       no place where there was one\n"
    "  moved      another province or city\n"
    "  area_code  another area code, at a place in both\n"
    "  card_type  another card type\n"
    "\n"
    "The report counts the prefixes of each kind, then by province (the new\n"
    "answer's, or the old one's where the new has no place) and by segment (the\n"
    "first three digits).\n"
    "\n"
    "  --csv              instead, every change as one CSV row per range:\n"
    "                     low,high,change, then the old and the new province,\n"
    "                     city, area_code, card_type (empty where no record\n"
    "                     covers the range)\n"
    "  --format FMT       read OLD and NEW, but default, as FMT, one of\n"
    "                     " + import_format_names() + ", whatever their bytes look like\n" +
    std::string(kSourceTableOptionsHelp) +
    "\n"
    "Exit status 0 when both answer every prefix alike, 1 when they differ, 2\n"
    "for a command line that cannot be used, a file that cannot be read, or a\n"
    "comparison that failed in itself (not enough memory, a report that could\n"
    "not be written), as with diff(1).\n";

const Command kDiffCommand{
    "diff",
    "pevro-data diff [--csv] [--format FMT] [--encoding ENC] [--columns ORDER] OLD NEW",
    "tells which prefixes gained or lost a place, moved, or changed area code\n"
    "        or card type between two data sets",
    kDiffDetails.c_str(),
    run_diff,
    kExitUsage,
};

namespace {

// What the file answers, or why it cannot be compared (printed here).
std::optional<ImportResult> answers_of(Result<SourceFile>& file, const TableOptions& table) {
  const auto placed = [&file](Failure failure) {
    failure.file = file->shown;
    return describe(failure);
  };
  if (file->format->name == "data") {
    Result<DataFileAnswers> answers = read_data_file_answers(*file->ahead);
    if (!answers) {
      print_message(placed(answers.failure()));
      return std::nullopt;
    }
    return shown_answers(*answers);
  }
  Result<ImportResult> rows = file->format->read(*file->ahead, table);
  if (!rows) {
    print_message(placed(rows.failure()));
    if (file->guessed && format_may_be_wrong(rows.failure())) print_message(guessed_format_hint(*file->format));
    return std::nullopt;
  }
  for (const std::string& note : rows->text_notes) print_message(note);
  if (rows->unusable != 0) {
    for (const Failure& problem : rows->problems) print_error(placed(problem) + "\n");
    print_message(file->shown + ": " + std::to_string(rows->unusable) + " unusable " +
                  std::string(file->format->rows_called) + " (import --skip-bad leaves them out)");
    return std::nullopt;
  }
  return std::move(*rows);
}

// The order of these six numbers is that of the two column headings in report; change them
// together. The casts make each argument fit %lld whatever integer type the counts have.
std::string counts_row(const ChangeCounts& c) {
  return formatted("%lld\t%lld\t%lld\t%lld\t%lld\t%lld\n", static_cast<long long>(c.prefixes),
                   static_cast<long long>(c.gained), static_cast<long long>(c.lost), static_cast<long long>(c.moved),
                   static_cast<long long>(c.area_code), static_cast<long long>(c.card_type));
}

// Tab-separated text with the totals first, then one table by province and one by segment, each
// led by its number of rows. A prefix can change in several ways at once: one with a new area code
// and a new card type adds 1 to the prefixes that differ and 1 to each of those two kinds, so the
// kinds can add up to more than the prefixes.
std::string report(const std::string& old_name, const std::string& new_name, const AnswerDiff& diff) {
  std::string out = "old\t" + old_name + "\nnew\t" + new_name + "\n";
  const ChangeCounts& t = diff.total;
  out += formatted("prefixes that differ\t%lld\n", static_cast<long long>(t.prefixes));
  out += formatted("  gained a place\t%lld\n  lost its place\t%lld\n  moved\t%lld\n", static_cast<long long>(t.gained),
                   static_cast<long long>(t.lost), static_cast<long long>(t.moved));
  out += formatted("  area code changed\t%lld\n  card type changed\t%lld\n", static_cast<long long>(t.area_code),
                   static_cast<long long>(t.card_type));
  out += formatted("provinces\t%zu\n", diff.by_province.size());
  out += "  province\tprefixes\tgained\tlost\tmoved\tarea code\tcard type\n";
  for (const auto& [province, counts] : diff.by_province) out += "  " + province + "\t" + counts_row(counts);
  out += formatted("segments\t%zu\n", diff.by_segment.size());
  out += "  segment\tprefixes\tgained\tlost\tmoved\tarea code\tcard type\n";
  for (const auto& [segment, counts] : diff.by_segment) out += formatted("  %d\t", segment) + counts_row(counts);
  return out;
}

int run_diff(const Arguments& arguments) {
  const Result<Options> args = Options::parse(arguments, {"--format", "--encoding", "--columns"}, {"--csv"});
  if (!args) return usage_error(args.failure().message);
  if (args->positional().size() != 2) return usage_error("diff takes two data sets, OLD and NEW");
  const std::string& old_name = args->positional()[0];
  const std::string& new_name = args->positional()[1];
  if (old_name == "-" && new_name == "-") return usage_error("standard input (\"-\") can be one of the two only");
  const Result<const ImportFormat*> forced = named_format(*args);
  if (!forced) return usage_error(forced.failure().message);

  Result<SourceFile> files[] = {open_source(old_name, *forced), open_source(new_name, *forced)};
  for (const Result<SourceFile>& file : files) {
    if (!file) {
      print_message(describe(file.failure()));
      return kExitUsage;
    }
  }
  const Result<std::vector<TableOptions>> tables = source_table_options(*args, {files[0]->format, files[1]->format});
  if (!tables) return usage_error(tables.failure().message);
  // The report must not grow the file it is about (`diff a b >> a`).
  if (std::optional<std::string> clash =
          find_file_clash({files[0]->as_input(), files[1]->as_input()}, {{"-", "standard output"}}))
    return files_clash(*clash);

  std::optional<ImportResult> sets[2];
  for (int i = 0; i < 2; ++i) {
    try {
      sets[i] = answers_of(files[i], (*tables)[i]);
    } catch (const std::bad_alloc&) {
      return out_of_memory("reading " + files[i]->shown + " (" + std::string(files[i]->format->shown_as) + ")",
                           kExitUsage);
    }
    if (!sets[i]) return kExitUsage;
    files[i]->ahead.reset();
    files[i]->input.reset();
  }
  try {
    const AnswerDiff diff = diff_answers(*sets[0], *sets[1]);
    print(args->has("--csv") ? diff_csv(diff, *sets[0], *sets[1]) : report(old_name, new_name, diff));
    // Said once, on the way out, with this status: never "they differ".
    if (!flush_output()) return kExitUsage;
    return diff.equal() ? kExitOk : kExitFailed;
  } catch (const std::bad_alloc&) {
    return out_of_memory("comparing " + old_name + " and " + new_name, kExitUsage);
  }
}

}  // namespace
}  // namespace pevro::tools
