// Any bytes as a table for pevro-data import, read as import reads a file
// through the text kit's TextInput (the encoding found by itself or named,
// UTF-16 and workbooks known by their marks, rows under a limit the first
// byte chooses, so rows longer than it are met): whatever is read is either
// refused row by row (every data row is used or counted once) or becomes
// sorted, disjoint, merged ranges whose texts the data file's GBK holds
// exactly, and the data file they make, exported, imports to the same ranges.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/input_file.h"
#include "datafile/export_table.h"
#include "fuzz_check.h"
#include "gbk_text.h"
#include "import/formats.h"
#include "import/table_reader.h"
#include "string_source.h"

namespace {

using namespace pevro::tools;

// The four fields are plain: no space, control byte or DEL inside them.
bool four_plain_fields(const std::string& region) {
  int spaces = 0;
  for (std::size_t i = 0; i < region.size(); ++i) {
    const auto c = static_cast<unsigned char>(region[i]);
    if (c == ' ') {
      ++spaces;
      if (i == 0 || i + 1 == region.size() || region[i + 1] == ' ') return false;
    } else if (c < 0x20 || c == 0x7F) {
      return false;
    }
  }
  return spaces == 3;
}

class CsvText final : public ExportSink {
 public:
  void write(std::string_view csv) override { text.append(csv); }
  void note(const ExportNote&) override { ++notes; }
  std::string text;
  int notes = 0;
};

// The data file import would write, exported again as CSV.
std::string exported(const ImportResult& r) {
  std::string file;
  for (const RangeLine& range : r.ranges) {
    std::string gbk;
    pevro::utf8_to_gbk(r.regions[range.region], gbk);
    file += std::to_string(range.low) + " " + std::to_string(range.high) + " " + gbk + "\r\n";
  }
  pevro::StringSource source(file);
  CsvText csv;
  const Result<std::uint64_t> e = export_table(source, csv);
  FUZZ_CHECK(e.ok() && *e == r.ranges.size() && csv.notes == 0);
  return csv.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Rows of up to 63 bytes (0: the usual limit), in the encoding the top
  // two bits name.
  const std::size_t limit = (data[0] & 0x3F) == 0 ? pevro::kMaxRowBytes : data[0] & 0x3F;
  static constexpr pevro::InputEncoding kEncodings[] = {pevro::InputEncoding::kAuto, pevro::InputEncoding::kUtf8,
                                                        pevro::InputEncoding::kGbk, pevro::InputEncoding::kAuto};
  BytesInput input(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "fuzz", 7);
  // Small blocks too, so rows and characters cross their edges.
  const TableOptions options{.encoding = kEncodings[data[0] >> 6],
                             .reading = {.max_row_bytes = limit, .block_bytes = 64}};
  const Result<ImportResult> read = import_format_named("csv")->read(input, options);
  if (!read) {
    FUZZ_CHECK(!read.failure().message.empty());
    return 0;
  }
  const ImportResult& r = *read;
  FUZZ_CHECK(r.used + r.unusable == r.rows);
  FUZZ_CHECK(r.problems.size() == std::min<std::uint64_t>(r.unusable, ImportResult::kKeptProblems));
  for (std::size_t i = 1; i < r.problems.size(); ++i) FUZZ_CHECK(r.problems[i - 1].line <= r.problems[i].line);

  for (std::size_t i = 0; i < r.ranges.size(); ++i) {
    const RangeLine& range = r.ranges[i];
    FUZZ_CHECK(range.low >= 1000000 && range.low <= range.high && range.high <= 9999999);
    if (i > 0) {
      const RangeLine& before = r.ranges[i - 1];
      FUZZ_CHECK(before.high < range.low);
      FUZZ_CHECK(!(before.high + 1 == range.low && before.region == range.region));
    }
    const std::string& region = r.regions.at(range.region);
    FUZZ_CHECK(four_plain_fields(region));
    std::string gbk;
    FUZZ_CHECK(pevro::utf8_to_gbk(region, gbk));
    FUZZ_CHECK(pevro::gbk_to_utf8(gbk) == region);
  }

  const std::string text = exported(r);
  pevro::StringSource csv(text);
  const Result<ImportResult> read_again = import_table(csv, ',', std::nullopt, TableReading{.block_bytes = 64});
  FUZZ_CHECK(read_again.ok());
  const ImportResult& again = *read_again;
  FUZZ_CHECK(again.problems.empty());
  FUZZ_CHECK(again.ranges.size() == r.ranges.size());
  for (std::size_t i = 0; i < r.ranges.size(); ++i) {
    FUZZ_CHECK(again.ranges[i].low == r.ranges[i].low && again.ranges[i].high == r.ranges[i].high);
    FUZZ_CHECK(again.regions[again.ranges[i].region] == r.regions[r.ranges[i].region]);
  }
  return 0;
}
