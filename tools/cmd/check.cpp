// pevro-data check: what makes queries on a data file fail or mislead.
#include <memory>
#include <optional>
#include <string>

#include "check/data_check.h"
#include "check/finding_format.h"
#include "cmd/commands.h"
#include "cmd/console.h"
#include "cmd/not_a_data_file.h"
#include "cmd/options.h"
#include "common/files.h"
#include "output_file.h"

namespace pevro::tools {
namespace {
int run_check(const Arguments& arguments);
}  // namespace

const Command kCheckCommand{
    "check",
    "pevro-data check [--strict] [--json] FILE",
    "reports, by line, what makes queries on FILE fail or mislead",
    "Reads FILE as a query does and reports, as FILE:LINE: error|warning:\n"
    "MESSAGE [kind], what makes queries fail or answer differently from what the\n"
    "file seems to say: bounds that do not read, are not 7-digit prefixes or are\n"
    "reversed, records hidden by earlier ones, text that is not GBK (or is\n"
    "UTF-8), a BOM, region texts that are not four fields, one province written\n"
    "two ways, odd area codes, stray CRs and 0x1A marks. A file that is no data\n"
    "file but a CSV or TSV table (of prefixes for import, of phone numbers for\n"
    "pevro-lookup), a list of phone numbers, a phone.dat or a workbook is said\n"
    "to be one, with the command that reads it, in one finding\n"
    "[not_a_data_file].\n"
    "\n"
    "  --strict  warnings fail too\n"
    "  --json    one JSON document: file, findings[], records, errors, warnings,\n"
    "            clean\n"
    "\n"
    "Exit status 0 when clean, 1 on errors (or warnings with --strict), 2 when\n"
    "FILE cannot be opened or the check fails in itself (not enough memory, a\n"
    "report that could not be written).\n",
    run_check,
    kExitUsage,
};

namespace {

// Prints each finding as it comes.
class PrintingSink final : public FindingSink {
 public:
  explicit PrintingSink(FindingFormat& format) : format_(format) {}
  void report(const Finding& finding) override { print(format_.finding(finding)); }

 private:
  FindingFormat& format_;
};

int run_check(const Arguments& arguments) {
  const Result<Options> args = Options::parse(arguments, {}, {"--strict", "--json"});
  if (!args) return usage_error(args.failure().message);
  if (args->positional().size() != 1) return usage_error("check takes one data file");
  const std::string& path = args->positional()[0];
  const bool strict = args->has("--strict");

  // The report must not grow the file it is about (`check a.dat >> a.dat`).
  if (std::optional<std::string> clash = find_file_clash({{path, "the data file " + path}}, {{"-", "standard output"}}))
    return files_clash(*clash);
  Result<std::unique_ptr<ByteSource>> records = open_data(path);
  if (!records) {
    print_message(describe(records.failure()));
    return kExitUsage;
  }
  Result<std::unique_ptr<ByteSource>> raw = open_data(path);
  if (!raw) {
    print_message(describe(raw.failure()));
    return kExitUsage;
  }

  std::unique_ptr<FindingFormat> format;
  if (args->has("--json")) {
    format = std::make_unique<JsonFindingFormat>(path);
  } else {
    format = std::make_unique<TextFindingFormat>(path);
  }
  print(format->head());
  PrintingSink sink(*format);
  CheckSummary summary;
  if (std::optional<Finding> other = not_a_data_file(path)) {
    // Said once: read as a data file, every line of it would fail.
    sink.report(*other);
    summary.errors = 1;
  } else {
    summary = check_data(**records, **raw, sink);
  }
  const bool clean = summary.errors == 0 && (!strict || summary.warnings == 0);
  print(format->end(summary, clean));
  // A report that could not be written is said on the way out, with this
  // command's status for its own failure, never as findings.
  return clean ? kExitOk : kExitFailed;
}

}  // namespace
}  // namespace pevro::tools
