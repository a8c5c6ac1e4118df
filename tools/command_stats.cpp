// pevro-data stats: what a data file answers, counted as queries see it.
#include <cstdio>
#include <memory>
#include <string>

#include "command_support.h"
#include "commands.h"
#include "data_stats.h"
#include "default_data.h"
#include "io_failure.h"
#include "options.h"

namespace pevro::tools {
namespace {

void print_stats(const DataStats& s) {
  const double total = kLastMobilePrefix - kFirstMobilePrefix + 1;
  std::printf("records\t%llu\n", static_cast<unsigned long long>(s.records));
  std::printf("covered keys\t%lld\n", static_cast<long long>(s.covered_keys));
  std::printf("covered mobile prefixes\t%lld of %.0f (%.1f%%)\n", static_cast<long long>(s.mobile_prefixes), total,
              100.0 * static_cast<double>(s.mobile_prefixes) / total);
  std::printf("provinces\t%zu\n", s.provinces.size());
  for (const auto& [name, count] : s.provinces) std::printf("  %s\t%lld\n", name.c_str(), static_cast<long long>(count));
  std::printf("card types\t%zu\n", s.carriers.size());
  for (const auto& [name, count] : s.carriers) std::printf("  %s\t%lld\n", name.c_str(), static_cast<long long>(count));

  const SegmentCoverage::Counts& all = s.segments.total();
  std::printf("mobile prefixes with a place\t%lld (%.1f%%)\n", static_cast<long long>(all.placed),
              100.0 * static_cast<double>(all.placed) / total);
  std::printf("mobile prefixes with a card type only\t%lld (%.1f%%)\n", static_cast<long long>(all.card_type_only),
              100.0 * static_cast<double>(all.card_type_only) / total);
  std::printf("segments\t%zu\n", s.segments.by_segment().size());
  std::printf("  segment\tplace\tcard type only\n");
  for (const auto& [segment, counts] : s.segments.by_segment())
    std::printf("  %d\t%lld\t%lld\n", segment, static_cast<long long>(counts.placed),
                static_cast<long long>(counts.card_type_only));
}

}  // namespace

int run_stats(const Arguments& arguments) {
  const Options args = Options::parse(arguments, {}, {});
  if (!args.error().empty()) return usage_error(args.error());
  if (args.positional().size() != 1) return usage_error("stats takes one data file");
  const std::string& path = args.positional()[0];
  std::unique_ptr<ByteSource> source = open_or_report(path);
  if (!source) return kExitUsage;
  const DataStats s = data_stats(*source);
  print_stats(s);
  if (s.failure != 0) {
    std::printf("stopped at record %llu: %s (run check for the line)\n",
                static_cast<unsigned long long>(s.failed_record), s.failure_message.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "pevro-data: %s: record %llu: %s\n", path.c_str(),
                 static_cast<unsigned long long>(s.failed_record), s.failure_message.c_str());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace pevro::tools
