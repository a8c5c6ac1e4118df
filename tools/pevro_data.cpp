// pevro-data: builds, imports, checks and summarises range data files.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "area_codes.h"
#include "atomic_file.h"
#include "data_check.h"
#include "data_file.h"
#include "gbk_text.h"
#include "data_stats.h"
#include "default_data.h"
#include "import_table.h"
#include "io_failure.h"
#include "phone_library.h"
#include "segment_table.h"
#include "text_util.h"

#ifndef PEVRO_SEGMENTS_FILE
#define PEVRO_SEGMENTS_FILE "segments.tsv"
#endif

namespace {

using namespace pevro::tools;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: pevro-data build [-o FILE] [--segments TABLE]\n"
    "       pevro-data import [--skip-bad] [--columns ORDER] -o FILE INPUT\n"
    "       pevro-data check [--strict] [--json] FILE\n"
    "       pevro-data stats FILE\n"
    "\n"
    "build   writes a data file of Chinese mobile prefixes from libphonenumber's\n"
    "        place descriptions (default FILE: pevro.dat; TABLE: the segment table\n"
    "        this program was built with)\n"
    "import  turns a UTF-8 CSV or TSV of 7-digit prefixes into a data file;\n"
    "        ORDER names the columns, e.g. prefix,province,city,area_code,card_type\n"
    "        (\"_\" skips one); nothing is written while a row is unusable unless\n"
    "        --skip-bad is given\n"
    "check   reports, by line, what makes queries on FILE fail or mislead; exit\n"
    "        status 1 on errors (and on warnings with --strict)\n"
    "stats   counts records, covered prefixes, provinces and card types\n";

int usage_error(const std::string& message) {
  std::cerr << "pevro-data: " << message << "\n" << kUsage;
  return kExitUsage;
}

struct Args {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for flags)
  std::string error;
};

// Options that take a value; everything else starting with "-" is a flag.
Args parse_args(int argc, char** argv, const std::vector<std::string>& with_value,
                const std::vector<std::string>& flags) {
  Args args;
  bool only_positional = false;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (only_positional || a.empty() || a[0] != '-' || a == "-") {
      args.positional.push_back(a);
    } else if (a == "--") {
      only_positional = true;
    } else if (std::find(with_value.begin(), with_value.end(), a) != with_value.end()) {
      if (i + 1 >= argc) {
        args.error = a + " needs a value";
        return args;
      }
      args.options.emplace_back(a, argv[++i]);
    } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
      args.options.emplace_back(a, "");
    } else {
      args.error = "unknown option " + a;
      return args;
    }
  }
  return args;
}

std::optional<std::string> option(const Args& args, const std::string& a, const std::string& b = "") {
  std::optional<std::string> value;
  for (const auto& [name, v] : args.options)
    if (name == a || (!b.empty() && name == b)) value = v;
  return value;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int run_build(int argc, char** argv) {
  Args args = parse_args(argc, argv, {"-o", "--output", "--segments"}, {});
  if (!args.error.empty()) return usage_error(args.error);
  if (!args.positional.empty()) return usage_error("build takes no file argument; use -o FILE");
  const std::string out_path = option(args, "-o", "--output").value_or("pevro.dat");
  const std::string segments_path = option(args, "--segments").value_or(PEVRO_SEGMENTS_FILE);

  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> errors;
  std::optional<SegmentTable> segments = SegmentTable::load(segments_path, errors);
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
               "pevro-data: %zu area codes known; %zu prefixes without an area code, %zu without an operator\n",
               out_path.c_str(), data.ranges.size(), data.prefixes, total, 100.0 * data.prefixes / total,
               seconds_since(start), area_codes.size(), data.no_area_code, data.no_operator);
  for (const std::string& place : data.unresolved_places)
    std::cerr << "pevro-data: no area code for " << place << "\n";
  return kExitOk;
}

int run_import(int argc, char** argv) {
  Args args = parse_args(argc, argv, {"-o", "--output", "--columns"}, {"--skip-bad"});
  if (!args.error.empty()) return usage_error(args.error);
  std::optional<std::string> out_path = option(args, "-o", "--output");
  if (!out_path) return usage_error("import needs -o FILE");
  if (args.positional.size() != 1) return usage_error("import takes one input file");
  const bool skip_bad = option(args, "--skip-bad").has_value();
  std::optional<std::vector<Column>> order;
  if (std::optional<std::string> order_text = option(args, "--columns")) {
    std::string error;
    order = parse_column_order(*order_text, error);
    if (!order) return usage_error(error);
  }

  const std::string& in_path = args.positional[0];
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

class TextSink final : public FindingSink {
 public:
  explicit TextSink(std::string file) : file_(std::move(file)) {}
  void report(const Finding& f) override {
    std::string out = file_ + ":" + std::to_string(f.line) + ": " +
                      (f.severity == Finding::Severity::kError ? "error" : "warning") + ": " + f.message +
                      " [" + f.kind + "]\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
  }

 private:
  std::string file_;
};

class JsonSink final : public FindingSink {
 public:
  explicit JsonSink(const std::string& file) {
    std::string head = "{\"file\":" + json_string(pevro::sanitize_utf8(file)) + ",\"findings\":[";
    std::fwrite(head.data(), 1, head.size(), stdout);
  }
  void report(const Finding& f) override {
    std::string out = first_ ? "\n" : ",\n";
    first_ = false;
    out += "{\"line\":" + std::to_string(f.line) + ",\"severity\":\"" +
           (f.severity == Finding::Severity::kError ? "error" : "warning") + "\",\"kind\":\"" + f.kind +
           "\",\"message\":" + json_string(f.message);
    if (f.code != 0) out += ",\"code\":" + std::to_string(f.code);
    if (!f.token.empty()) out += ",\"token\":" + json_string(f.token);
    out += "}";
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  void finish(const CheckSummary& s, bool clean) {
    std::string out = "\n],\"records\":" + std::to_string(s.records) + ",\"errors\":" + std::to_string(s.errors) +
                      ",\"warnings\":" + std::to_string(s.warnings) + ",\"clean\":" + (clean ? "true" : "false") +
                      "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
  }

 private:
  bool first_ = true;
};

// The data file's own open, so that a folder or FIFO is refused as the query
// refuses it.
std::unique_ptr<pevro::ByteSource> open_or_report(const std::string& path) {
  try {
    return pevro::open_data_file(path);
  } catch (const pevro::IoFailure& failure) {
    std::cerr << "pevro-data: " << path << ": "
              << pevro::error_display_text(pevro::io_failure_message(failure.code())) << "\n";
    return nullptr;
  }
}

int run_check(int argc, char** argv) {
  Args args = parse_args(argc, argv, {}, {"--strict", "--json"});
  if (!args.error.empty()) return usage_error(args.error);
  if (args.positional.size() != 1) return usage_error("check takes one data file");
  const std::string& path = args.positional[0];
  const bool strict = option(args, "--strict").has_value();
  const bool json = option(args, "--json").has_value();

  std::unique_ptr<pevro::ByteSource> records = open_or_report(path);
  if (!records) return kExitUsage;
  std::unique_ptr<pevro::ByteSource> raw = open_or_report(path);
  if (!raw) return kExitUsage;

  CheckSummary summary;
  bool clean;
  if (json) {
    JsonSink sink(path);
    summary = check_data(*records, *raw, sink);
    clean = summary.errors == 0 && (!strict || summary.warnings == 0);
    sink.finish(summary, clean);
  } else {
    TextSink sink(path);
    summary = check_data(*records, *raw, sink);
    clean = summary.errors == 0 && (!strict || summary.warnings == 0);
    std::printf("%s: %llu records, %llu errors, %llu warnings\n", path.c_str(),
                static_cast<unsigned long long>(summary.records), static_cast<unsigned long long>(summary.errors),
                static_cast<unsigned long long>(summary.warnings));
  }
  std::fflush(stdout);
  return clean ? kExitOk : kExitFailed;
}

int run_stats(int argc, char** argv) {
  Args args = parse_args(argc, argv, {}, {});
  if (!args.error.empty()) return usage_error(args.error);
  if (args.positional.size() != 1) return usage_error("stats takes one data file");
  const std::string& path = args.positional[0];
  std::unique_ptr<pevro::ByteSource> source = open_or_report(path);
  if (!source) return kExitUsage;
  DataStats s = data_stats(*source);

  const double total = kLastMobilePrefix - kFirstMobilePrefix + 1;
  std::printf("records\t%llu\n", static_cast<unsigned long long>(s.records));
  std::printf("covered keys\t%lld\n", static_cast<long long>(s.covered_keys));
  std::printf("covered mobile prefixes\t%lld of %.0f (%.1f%%)\n", static_cast<long long>(s.mobile_prefixes), total,
              100.0 * static_cast<double>(s.mobile_prefixes) / total);
  std::printf("provinces\t%zu\n", s.provinces.size());
  for (const auto& [name, count] : s.provinces) std::printf("  %s\t%lld\n", name.c_str(), static_cast<long long>(count));
  std::printf("card types\t%zu\n", s.carriers.size());
  for (const auto& [name, count] : s.carriers) std::printf("  %s\t%lld\n", name.c_str(), static_cast<long long>(count));
  if (s.failure != 0) {
    std::printf("stopped at record %llu: %s (run check for the line)\n",
                static_cast<unsigned long long>(s.failed_record),
                pevro::error_display_text(pevro::io_failure_message(s.failure)).c_str());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage_error("missing command");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return kExitOk;
  }
  try {
    if (command == "build") return run_build(argc, argv);
    if (command == "import") return run_import(argc, argv);
    if (command == "check") return run_check(argc, argv);
    if (command == "stats") return run_stats(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "pevro-data: " << e.what() << "\n";
    return kExitFailed;
  }
  return usage_error("unknown command " + command);
}
