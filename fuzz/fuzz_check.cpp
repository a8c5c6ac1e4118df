// Any bytes as a data file for pevro-data check and export: check counts
// what it reports, names lines that exist, and never shows a control byte or
// an invisible character raw in a message; export either stops at a record
// that does not read or writes valid UTF-8 CSV with one row per record.
// What check says of a file that is no data file is one finding on a line
// it has, in UTF-8.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/data_check.h"
#include "cmd/not_a_data_file.h"
#include "datafile/export_table.h"
#include "fuzz_check.h"
#include "utf8_text.h"
#include "memory_files.h"

namespace {

using namespace pevro::tools;

class CsvText final : public ExportSink {
 public:
  explicit CsvText(std::uint64_t lines) : lines_(lines) {}
  void write(std::string_view csv) override { text.append(csv); }
  void note(const ExportNote& note) override { FUZZ_CHECK(note.line >= 1 && note.line <= lines_); }
  std::string text;

 private:
  std::uint64_t lines_;
};

class Counting final : public FindingSink {
 public:
  explicit Counting(std::uint64_t lines) : lines_(lines) {}
  void report(const Finding& f) override {
    ++(f.severity == Finding::Severity::kError ? errors : warnings);
    FUZZ_CHECK(f.line >= 1 && f.line <= lines_);
    FUZZ_CHECK(!f.kind.empty() && !f.message.empty());
    for (const std::string* text : {&f.message, &f.token}) {
      FUZZ_CHECK(pevro::is_valid_utf8(*text));
      FUZZ_CHECK(std::none_of(text->begin(), text->end(),
                              [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }));
      FUZZ_CHECK(text->find("\xEF\xBB\xBF") == std::string::npos);
    }
  }
  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;

 private:
  std::uint64_t lines_;
};

// One file, written again for each input, and removed at the end.
struct ScratchFile {
  ScratchFile() {
    char name[] = "/tmp/fuzz_check.XXXXXX";
    const int fd = ::mkstemp(name);
    FUZZ_CHECK(fd >= 0);
    ::close(fd);
    path = name;
  }
  ~ScratchFile() { ::unlink(path.c_str()); }
  std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto lines = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;

  pevro::testing::MemorySource records(bytes);
  pevro::testing::MemorySource raw(bytes);
  Counting sink(lines);
  const CheckSummary summary = check_data(records, raw, sink);
  FUZZ_CHECK(summary.errors == sink.errors && summary.warnings == sink.warnings);

  // Served a few bytes at a time, so the lines export counts cross blocks.
  pevro::testing::MemorySource source(bytes, 3);
  CsvText csv(lines);
  const Result<std::uint64_t> e = export_table(source, csv);
  if (e) {
    FUZZ_CHECK(pevro::is_valid_utf8(csv.text));
    FUZZ_CHECK(*e == summary.records);
    FUZZ_CHECK(static_cast<std::uint64_t>(std::count(csv.text.begin(), csv.text.end(), '\n')) >= *e + 1);
  } else {
    FUZZ_CHECK(e.failure().line >= 1 && e.failure().line <= lines);
  }

  // It looks at a file by its name.
  static const ScratchFile scratch;
  FILE* file = std::fopen(scratch.path.c_str(), "wb");
  FUZZ_CHECK(file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fclose(file) == 0);
  if (const std::optional<Finding> other = not_a_data_file(scratch.path)) {
    FUZZ_CHECK(other->kind == "not_a_data_file" && other->line >= 1 && other->line <= lines);
    FUZZ_CHECK(pevro::is_valid_utf8(other->message));
  }
  return 0;
}
