// pevro-data stats: what a data file answers, counted as queries see it.
#include <memory>
#include <optional>
#include <string>

#include "cmd/commands.h"
#include "cmd/console.h"
#include "cmd/not_a_data_file.h"
#include "cmd/options.h"
#include "common/files.h"
#include "datafile/data_stats.h"
#include "datafile/mobile_prefixes.h"
#include "output_file.h"

namespace pevro::tools {
namespace {
int run_stats(const Arguments& arguments);
}  // namespace

const Command kStatsCommand{
    "stats",
    "pevro-data stats FILE",
    "counts records, covered prefixes, provinces and card types, and by\n"
    "segment the prefixes with a place and those with a card type only",
    "Counts what FILE answers, as queries see it: records, covered keys, mobile\n"
    "prefixes, and those spread over provinces and card types; last, by\n"
    "segment, the prefixes with a place and those with a card type only.\n",
    run_stats,
};

namespace {

std::string report(const DataStats& s) {
  const double total = kLastMobilePrefix - kFirstMobilePrefix + 1;
  std::string out;
  out += formatted("records\t%llu\n", static_cast<unsigned long long>(s.records));
  out += formatted("covered keys\t%lld\n", static_cast<long long>(s.covered_keys));
  out += formatted("covered mobile prefixes\t%lld of %.0f (%.1f%%)\n", static_cast<long long>(s.mobile_prefixes),
                   total, 100.0 * static_cast<double>(s.mobile_prefixes) / total);
  out += formatted("provinces\t%zu\n", s.provinces.size());
  for (const auto& [name, count] : s.provinces)
    out += formatted("  %s\t%lld\n", name.c_str(), static_cast<long long>(count));
  out += formatted("card types\t%zu\n", s.carriers.size());
  for (const auto& [name, count] : s.carriers)
    out += formatted("  %s\t%lld\n", name.c_str(), static_cast<long long>(count));

  const SegmentCoverage::Counts& all = s.segments.total();
  out += formatted("mobile prefixes with a place\t%lld (%.1f%%)\n", static_cast<long long>(all.placed),
                   100.0 * static_cast<double>(all.placed) / total);
  out += formatted("mobile prefixes with a card type only\t%lld (%.1f%%)\n",
                   static_cast<long long>(all.card_type_only), 100.0 * static_cast<double>(all.card_type_only) / total);
  out += formatted("segments\t%zu\n", s.segments.by_segment().size());
  out += "  segment\tplace\tcard type only\n";
  for (const auto& [segment, counts] : s.segments.by_segment())
    out += formatted("  %d\t%lld\t%lld\n", segment, static_cast<long long>(counts.placed),
                     static_cast<long long>(counts.card_type_only));
  return out;
}

int run_stats(const Arguments& arguments) {
  const Result<Options> args = Options::parse(arguments, {}, {});
  if (!args) return usage_error(args.failure().message);
  if (args->positional().size() != 1) return usage_error("stats takes one data file");
  const std::string& path = args->positional()[0];
  if (std::optional<std::string> clash = find_file_clash({{path, "the data file " + path}}, {{"-", "standard output"}}))
    return files_clash(*clash);
  Result<std::unique_ptr<ByteSource>> source = open_data(path);
  if (!source) {
    print_message(describe(source.failure()));
    return kExitUsage;
  }
  const DataStats s = data_stats(**source);
  print(report(s));
  if (s.stopped) {
    print("stopped at line " + std::to_string(s.stopped->line) + ": " + s.stopped->message + "\n");
    (void)flush_output();
    Failure stopped = *s.stopped;
    stopped.file = path;
    print_message(describe(stopped));
    if (s.records == 0) {
      if (const std::optional<Finding> instead = not_a_data_file(path)) print_message(path + ": " + instead->message);
    }
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace
}  // namespace pevro::tools
