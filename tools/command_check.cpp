// pevro-data check: what makes queries on a data file fail or mislead.
#include <cstdio>
#include <memory>
#include <string>

#include "command_support.h"
#include "commands.h"
#include "data_check.h"
#include "finding_printers.h"
#include "options.h"

namespace pevro::tools {

int run_check(const Arguments& arguments) {
  const Options args = Options::parse(arguments, {}, {"--strict", "--json"});
  if (!args.error().empty()) return usage_error(args.error());
  if (args.positional().size() != 1) return usage_error("check takes one data file");
  const std::string& path = args.positional()[0];
  const bool strict = args.has("--strict");

  std::unique_ptr<ByteSource> records = open_or_report(path);
  if (!records) return kExitUsage;
  std::unique_ptr<ByteSource> raw = open_or_report(path);
  if (!raw) return kExitUsage;

  auto clean = [strict](const CheckSummary& s) { return s.errors == 0 && (!strict || s.warnings == 0); };
  bool ok;
  if (args.has("--json")) {
    JsonFindingPrinter printer(path);
    const CheckSummary summary = check_data(*records, *raw, printer);
    ok = clean(summary);
    printer.finish(summary, ok);
  } else {
    TextFindingPrinter printer(path);
    const CheckSummary summary = check_data(*records, *raw, printer);
    ok = clean(summary);
    printer.finish(summary);
  }
  std::fflush(stdout);
  return ok ? kExitOk : kExitFailed;
}

}  // namespace pevro::tools
