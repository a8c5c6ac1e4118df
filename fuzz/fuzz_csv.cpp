// Any bytes as CSV. Every record the reader gives back, with a comma, tab or
// semicolon between fields, is written and read again to the same fields,
// and each field starts where the reader says; with quotes off, the records
// are the lines split at the delimiter; a reader that takes back what a
// stray quote swallowed goes on at the next line. As pevro-lookup's CSV
// input (commas), the answered output is valid
// UTF-8 CSV with exactly one row per input row, each row's fields first (as
// decoded) and the five answer columns after them; one message per refused
// row. A written number that --normalize accepts is eleven digits from 1.
// Rows answered a block at a time, as pevro-lookup takes standard input,
// give the same output as rows answered one by one, in CSV and as lines.
//
// Input layout: a control byte, a column byte, then the CSV text.
//   control bit 0:    --normalize
//   control bits 1-2: encoding (auto, utf-8, gbk, auto)
//   control bits 3-5: the reader's block size (1, 2, 3, 7, 64 or 4096 bytes)
//   control bits 6-7: the dialect of the round trip (comma, tab, semicolon,
//                     comma with spaces around quotes dropped)
#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch_lookup.h"
#include "csv_reader.h"
#include "csv_writer.h"
#include "fuzz_check.h"
#include "number_normalizer.h"
#include "row_answerer.h"
#include "row_decoder.h"
#include "string_source.h"
#include "utf8_text.h"

namespace {

// One small data file, so rows are found, not found and rejected.
constexpr std::string_view kData = "1380013 1380013 \xB1\xB1\xBE\xA9 \xB1\xB1\xBE\xA9 010 a,\"b\r\n1390000 1399999 P C 0 T\r\n";

class OneFile final : public pevro::DataFileSystem {
 public:
  std::optional<std::string> find_data_file() override { return "pevro.dat"; }
  std::unique_ptr<pevro::ByteSource> open(const std::string&) override {
    return std::make_unique<pevro::StringSource>(kData);
  }
};

// UTF-8 back to GB18030, to show that decoding lost no byte.
std::string to_gb18030(const std::string& utf8) {
  static const iconv_t cd = ::iconv_open("GB18030", "UTF-8");
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out(utf8.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* dst = out.data();
  std::size_t room = out.size();
  if (::iconv(cd, &in, &in_left, &dst, &room) == static_cast<std::size_t>(-1)) {
    pevro::fuzzing::fail("GB18030 does not encode what it decoded");
  }
  out.resize(out.size() - room);
  return out;
}

std::vector<std::string> strings(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

std::vector<std::vector<std::string>> read_all(std::string_view csv, std::size_t block,
                                                std::vector<std::string_view>* problems = nullptr,
                                                const pevro::CsvDialect& dialect = {}) {
  pevro::StringSource source(csv, block);
  pevro::CsvReader reader(source, block, dialect);
  pevro::CsvRecord record;
  std::vector<std::vector<std::string>> rows;
  while (reader.next(record)) {
    rows.push_back(strings(record.fields));
    if (problems) problems->push_back(record.problem);
    FUZZ_CHECK(record.field_starts.size() == record.fields.size());
    for (std::size_t f = 0; f < record.fields.size(); ++f) {
      const std::size_t start = record.field_starts[f];
      FUZZ_CHECK(start <= record.text.size());
      // A field that needed no undoing of quotes is the input's bytes there.
      const std::string_view field = record.fields[f];
      if (field.data() >= record.text.data() && field.data() <= record.text.data() + record.text.size()) {
        FUZZ_CHECK(field.data() == record.text.data() + start);
      }
      const pevro::CsvPosition at = record.position(f, field.size());
      FUZZ_CHECK(at.line >= record.line && at.column >= 1);
    }
  }
  return rows;
}

// The input's lines, as a reader that knows no quotes takes them.
std::vector<std::vector<std::string>> split_lines(std::string_view csv, char delimiter) {
  if (csv.starts_with("\xEF\xBB\xBF")) csv.remove_prefix(3);
  std::vector<std::vector<std::string>> rows;
  while (!csv.empty()) {
    const std::size_t lf = csv.find('\n');
    std::string_view line = csv.substr(0, lf);
    csv.remove_prefix(lf == std::string_view::npos ? csv.size() : lf + 1);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    std::vector<std::string>& row = rows.emplace_back();
    for (std::size_t start = 0;;) {
      const std::size_t at = line.find(delimiter, start);
      row.emplace_back(line.substr(start, at - start));
      if (at == std::string_view::npos) break;
      start = at + 1;
    }
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t control = data[0];
  const std::size_t column = data[1] % 4;
  const std::string_view csv(reinterpret_cast<const char*>(data) + 2, size - 2);
  static constexpr std::size_t kBlocks[] = {1, 2, 3, 7, 64, 4096, 4096, 4096};
  const std::size_t block = kBlocks[(control >> 3) & 7];
  static constexpr pevro::InputEncoding kEncodings[] = {pevro::InputEncoding::kAuto, pevro::InputEncoding::kUtf8,
                                                        pevro::InputEncoding::kGbk, pevro::InputEncoding::kAuto};
  const pevro::InputEncoding encoding = kEncodings[(control >> 1) & 3];
  const bool normalize = control & 1;
  static constexpr pevro::CsvDialect kDialects[] = {
      {.delimiter = ','}, {.delimiter = '\t'}, {.delimiter = ';'}, {.delimiter = ',', .spaces_around_quotes = true}};
  const pevro::CsvDialect dialect = kDialects[(control >> 6) & 3];

  // Whatever the block size, the same records; written and read again, the same fields.
  std::vector<std::string_view> problems;
  const auto rows = read_all(csv, block, &problems, dialect);
  FUZZ_CHECK(rows == read_all(csv, 4096, nullptr, dialect));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    FUZZ_CHECK(!rows[i].empty());
    if (!problems[i].empty()) continue;
    std::string written;
    const pevro::CsvStyle style{.delimiter = dialect.delimiter, .quote_edge_spaces = dialect.spaces_around_quotes};
    for (std::size_t f = 0; f < rows[i].size(); ++f) {
      if (f > 0) written += dialect.delimiter;
      pevro::append_csv_field(written, rows[i][f], style);
    }
    const auto again = read_all(written + "\n", 5, nullptr, dialect);
    FUZZ_CHECK(again.size() == 1 && again[0] == rows[i]);
  }
  pevro::CsvDialect unquoted = dialect;
  unquoted.quotes = false;
  FUZZ_CHECK(read_all(csv, block, nullptr, unquoted) == split_lines(csv, dialect.delimiter));
  {
    // What a stray quote swallowed is read again from the line after it.
    pevro::StringSource source(csv, block);
    pevro::CsvReader reader(source, block, dialect);
    pevro::CsvRecord record;
    std::size_t after_problem = 0;  // the line the next record must start on, or 0
    while (reader.next(record)) {
      FUZZ_CHECK(after_problem == 0 || record.line == after_problem);
      after_problem = 0;
      if (!record.problem.empty()) {
        reader.reread_after_first_line(record);
        after_problem = record.line + 1;
      }
    }
  }

  // Answered: one output row per input row, its fields first.
  OneFile files;
  const pevro::BatchLookup lookup(files);
  pevro::cli::RowAnswerer answerer(lookup, {.format = pevro::cli::Format::kCsv, .normalize = normalize,
                                            .encoding = encoding});
  pevro::cli::RowDecoder decoder(encoding);
  std::vector<std::vector<std::string>> decoded;
  std::string out, diagnostics;
  bool switched = false;  // the one message that is not about a refused row
  {
    pevro::StringSource source(csv, block);
    pevro::CsvReader reader(source, block);
    pevro::CsvRecord record;
    std::vector<std::string_view> text;
    while (reader.next(record)) {
      const std::string_view problem = decoder.decode(record.fields, record.text, text);
      switched |= decoder.late_switch;
      decoded.push_back(strings(text));
      if (encoding == pevro::InputEncoding::kGbk && problem.empty()) {
        for (std::size_t f = 0; f < text.size(); ++f) FUZZ_CHECK(to_gb18030(std::string(text[f])) == record.fields[f]);
      }
      answerer.answer_record(record, column, out, diagnostics);
    }
  }
  FUZZ_CHECK(pevro::is_valid_utf8(out));
  FUZZ_CHECK(pevro::is_valid_utf8(diagnostics));
  const auto answered = read_all(out, 4096);
  FUZZ_CHECK(answered.size() == decoded.size());
  std::size_t refused = 0;
  for (std::size_t i = 0; i < answered.size(); ++i) {
    const auto& row = answered[i];
    FUZZ_CHECK(row.size() == decoded[i].size() + 5);
    FUZZ_CHECK(std::equal(decoded[i].begin(), decoded[i].end(), row.begin()));
    const std::string& outcome = row.back();
    FUZZ_CHECK(outcome == "found" || outcome == "not_found" || outcome == "rejected");
    if (outcome == "rejected") {
      ++refused;
      for (std::size_t f = row.size() - 5; f + 1 < row.size(); ++f) FUZZ_CHECK(row[f].empty());
    }
  }
  std::size_t messages = 0;
  for (std::size_t at = diagnostics.find('\n'); at != std::string::npos; at = diagnostics.find('\n', at + 1)) ++messages;
  FUZZ_CHECK(messages == refused + (switched ? 1 : 0));

  // Taken as pevro-lookup takes them, quote-free lines a block at a time and
  // the rest record by record, leaving each block early now and then: the
  // same output and messages.
  {
    pevro::cli::RowAnswerer blocks(lookup, {.format = pevro::cli::Format::kCsv, .normalize = normalize,
                                            .encoding = encoding});
    std::string blocks_out, blocks_diagnostics;
    pevro::StringSource source(csv, block);
    pevro::CsvReader reader(source, block);
    // A block stops after the row that brings the output 64 bytes on.
    while (blocks.answer_csv_rows(reader, column, blocks_out, blocks_diagnostics, blocks_out.size() + 64)) {
    }
    FUZZ_CHECK(blocks_out == out);
    FUZZ_CHECK(blocks_diagnostics == diagnostics);
  }

  // The same bytes as lines of the line formats: a block of whole lines
  // answers as each of its lines by itself.
  for (const auto format : {pevro::cli::Format::kTsv, pevro::cli::Format::kJson}) {
    const std::size_t whole = csv.rfind('\n') + 1;  // 0 when there is no LF
    std::string_view lines = csv.substr(0, whole);
    pevro::cli::RowAnswerer one_by_one(lookup, {.format = format});
    std::string expected_out, expected_diagnostics;
    std::size_t number = 0;
    for (std::size_t pos = 0; pos < lines.size();) {
      const std::size_t lf = lines.find('\n', pos);
      std::string_view line = lines.substr(pos, lf - pos);
      if (line.ends_with('\r')) line.remove_suffix(1);
      one_by_one.answer_line(line, ++number, expected_out, expected_diagnostics);
      pos = lf + 1;
    }
    pevro::cli::RowAnswerer blocks(lookup, {.format = format});
    std::string blocks_out, blocks_diagnostics;
    std::size_t line = 0;
    while (!lines.empty()) blocks.answer_lines(lines, line, blocks_out, blocks_diagnostics, blocks_out.size() + 64);
    FUZZ_CHECK(line == number);
    FUZZ_CHECK(blocks_out == expected_out);
    FUZZ_CHECK(blocks_diagnostics == expected_diagnostics);
  }

  // The normaliser alone, on the raw bytes.
  const pevro::cli::NormalizedNumber n = pevro::cli::normalize_written_number(csv);
  if (n.ok) {
    FUZZ_CHECK(n.digits().size() == 11 && n.digits()[0] == '1');
    for (const char c : n.digits()) FUZZ_CHECK(c >= '0' && c <= '9');
  } else {
    FUZZ_CHECK(!n.refusal.empty() && n.digits().empty());
  }
  return 0;
}
