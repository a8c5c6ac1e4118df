// Any bytes as the tables and lines pevro-lookup reads. Every record the
// reader gives back, with a comma, tab or semicolon between fields, is
// written and read again to the same fields, and each field starts where
// the reader says; with quotes off, the records are the lines split at the
// delimiter; a reader that takes back what a stray quote swallowed goes on
// at the next line; with a row limit, a longer record is one refused
// record, whatever the block size and wherever the input pauses. As
// pevro-lookup's table input, the
// answered output is valid UTF-8 whatever the bytes and has exactly one row
// per input row, each row's fields first (as decoded, or with U+FFFD for
// the bytes of a field that does not decode; padded to the table's width,
// its further fields after the answer), then the six answer columns; only
// the number's field refuses a row for its bytes; one message per refused
// or irregular row, and per row answered around fields that do not decode. Rows answered a block at a time, as pevro-lookup takes its
// input, give the same output as rows answered one by one, in tables and
// as lines, and so do a table's rows cut into blocks and answered on
// threads, and the line reader splits lines as the rows are split. UTF-16
// made UTF-8 turns back into the same code units (the verdict on an
// input's opening: fuzz_text_input). A written number
// that --normalize accepts is eleven digits from 1, and reads the same in
// every form a spreadsheet writes it in; the library answers a written
// number as those rules read it, and an integer as its digits written.
//
// Input layout: two control bytes, then the text.
//   byte 0 bit 0:    --normalize
//   byte 0 bits 1-2: encoding (auto, utf-8, gbk, auto)
//   byte 0 bits 3-5: the readers' block size (1, 2, 3, 7, 64 or 4096 bytes)
//   byte 0 bits 6-7: the dialect (comma, tab, semicolon, comma with spaces
//                    around quotes dropped)
//   byte 1 bits 0-1: the number's column
//   byte 1 bits 2-3: the row limit (kMaxRowBytes, 5, 16 or 64 bytes)
//   byte 1 bit 4:    UTF-16 big-endian rather than little-endian
#include <iconv.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "indexed_lookup.h"
#include "block_output.h"
#include "csv_reader.h"
#include "csv_writer.h"
#include "fuzz_check.h"
#include "input_limits.h"
#include "line_input.h"
#include "number_normalizer.h"
#include "parallel_rows.h"
#include "row_answerer.h"
#include "row_decoder.h"
#include "row_source.h"
#include "string_source.h"
#include "utf16_source.h"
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

// Read once per process: the index is the same for every input, and
// building it for each one kept the target at a few dozen runs a second.
const pevro::IndexedLookup& lookup() {
  static OneFile files;
  static const pevro::IndexedLookup lookup(files);
  return lookup;
}

// Output kept in memory, as pevro-lookup writes it to a file.
struct StringSink final : pevro::cli::BlockSink {
  void write_block(std::string_view block) override { text += block; }
  std::string text;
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

// One record the caller read, as the answerer's rows.
class OneRecord final : public pevro::cli::RowSource {
 public:
  explicit OneRecord(const pevro::CsvRecord& record) : record_(&record) {}
  pevro::cli::RowsIn next(bool) override {
    const pevro::CsvRecord* record = std::exchange(record_, nullptr);
    if (!record) return {};
    return {.kind = pevro::cli::RowsIn::Kind::kRecord, .record = record};
  }
  void took(std::size_t, std::size_t) override {}

 private:
  const pevro::CsvRecord* record_;
};

struct Rows {
  std::vector<std::vector<std::string>> fields;
  std::vector<std::string_view> problems;
  std::vector<bool> too_long;
  std::vector<std::size_t> lines;
  bool operator==(const Rows& other) const {
    return fields == other.fields && too_long == other.too_long && lines == other.lines;
  }
};

// Bytes in memory as a pipe whose writer pauses after every other read:
// the reader stops gathering there and parses what it has.
class PausingString final : public pevro::ByteSource {
 public:
  PausingString(std::string_view bytes, std::size_t block) : source_(bytes, block) {}
  std::size_t read(char* buffer, std::size_t size) override {
    ++reads_;
    return source_.read(buffer, size);
  }
  void close() override {}
  bool ready() override { return reads_ % 2 == 0; }

 private:
  pevro::StringSource source_;
  std::size_t reads_ = 0;
};

Rows read_all(std::string_view csv, std::size_t block, const pevro::CsvDialect& dialect = {},
              std::size_t limit = pevro::kMaxRowBytes, bool pausing = false) {
  pevro::StringSource plain(csv, block);
  PausingString paused(csv, block);
  pevro::ByteSource& source = pausing ? static_cast<pevro::ByteSource&>(paused) : plain;
  pevro::CsvReader reader(source, block, dialect, limit);
  pevro::CsvRecord record;
  Rows rows;
  while (reader.next(record)) {
    rows.fields.push_back(strings(record.fields));
    rows.problems.push_back(record.problem);
    rows.too_long.push_back(record.too_long);
    rows.lines.push_back(record.line);
    FUZZ_CHECK(record.field_starts.size() == record.fields.size());
    FUZZ_CHECK(record.too_long ? record.text.empty() && record.fields.size() == 1 && !record.problem.empty()
                               : record.text.size() <= limit);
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

void check_records(std::string_view csv, std::size_t block, const pevro::CsvDialect& dialect, std::size_t limit) {
  // Whatever the block size, and wherever the input pauses, the same
  // records; written and read again, the same fields.
  const Rows rows = read_all(csv, block, dialect, limit);
  FUZZ_CHECK(rows == read_all(csv, 4096, dialect, limit));
  FUZZ_CHECK(rows == read_all(csv, block, dialect, limit, true));
  for (std::size_t i = 0; i < rows.fields.size(); ++i) {
    FUZZ_CHECK(!rows.fields[i].empty());
    if (!rows.problems[i].empty()) continue;
    std::string written;
    const pevro::CsvStyle style{.delimiter = dialect.delimiter, .quote_edge_spaces = dialect.spaces_around_quotes};
    for (std::size_t f = 0; f < rows.fields[i].size(); ++f) {
      if (f > 0) written += dialect.delimiter;
      pevro::append_csv_field(written, rows.fields[i][f], style);
    }
    const Rows again = read_all(written + "\n", 5, dialect, SIZE_MAX);
    FUZZ_CHECK(again.fields.size() == 1 && again.fields[0] == rows.fields[i]);
  }
  if (limit == pevro::kMaxRowBytes) {
    pevro::CsvDialect unquoted = dialect;
    unquoted.quotes = false;
    FUZZ_CHECK(read_all(csv, block, unquoted).fields == split_lines(csv, dialect.delimiter));
  }
  // What a stray quote swallowed is read again from the line after it.
  pevro::StringSource source(csv, block);
  pevro::CsvReader reader(source, block, dialect, limit);
  pevro::CsvRecord record;
  std::size_t after_problem = 0;  // the line the next record must start on, or 0
  while (reader.next(record)) {
    FUZZ_CHECK(after_problem == 0 || record.line == after_problem);
    after_problem = 0;
    if (!record.problem.empty() && !record.too_long) {
      reader.reread_after_first_line(record);
      after_problem = record.line + 1;
    }
  }
}

// Answered as a table: one output row per input row, laid out around the
// answer, and the same whether taken a block or a record at a time.
void check_table_answers(std::string_view csv, std::size_t block, const pevro::CsvDialect& dialect,
                         std::size_t limit, std::size_t column, bool normalize, pevro::InputEncoding encoding) {
  const pevro::cli::RowSettings settings{.format = pevro::cli::Format::kCsv,
                                         .normalize = normalize,
                                         .encoding = encoding,
                                         .delimiter = dialect.delimiter,
                                         .max_row_bytes = limit};
  const std::optional<pevro::InputEncoding> decided =
      encoding == pevro::InputEncoding::kAuto ? std::nullopt : std::optional(encoding);
  pevro::cli::RowAnswerer answerer(lookup(), settings);
  answerer.set_minimum_width(column + 1);
  pevro::cli::RowDecoder decoder(decided);
  // Each row's fields as the output must show them: decoded, or with U+FFFD
  // for the bytes of a field that does not decode.
  std::vector<std::vector<std::string>> decoded;
  std::vector<std::vector<std::size_t>> undecoded;
  std::string out, diagnostics;
  const pevro::CsvDialect reading{.delimiter = dialect.delimiter};
  {
    pevro::StringSource source(csv, block);
    pevro::CsvReader reader(source, block, reading, limit);
    pevro::CsvRecord record;
    std::vector<std::string_view> text;
    while (reader.next(record)) {
      undecoded.emplace_back();
      if (record.too_long) {
        text.assign(1, {});
      } else if (!decoder.decode(record.fields, record.text, text)) {
        undecoded.back() = decoder.undecoded();
      }
      decoded.push_back(strings(text));
      for (const std::size_t f : undecoded.back()) {
        FUZZ_CHECK(f < text.size() && text[f] == record.fields[f]);  // the bytes as they came
        decoded.back()[f] = pevro::sanitize_utf8(text[f]);
      }
      if (decoder.encoding() == pevro::InputEncoding::kGbk && !record.too_long) {
        for (std::size_t f = 0; f < text.size(); ++f) {
          if (!decoder.undecoded(f)) FUZZ_CHECK(to_gb18030(std::string(text[f])) == record.fields[f]);
        }
      }
      OneRecord one(record);
      while (answerer.answer_next(one, out, diagnostics, SIZE_MAX, column)) {
      }
    }
  }
  // Whatever the input, the output is UTF-8 a strict reader takes.
  FUZZ_CHECK(pevro::is_valid_utf8(out));
  FUZZ_CHECK(pevro::is_valid_utf8(diagnostics));
  const std::size_t width = answerer.table_width();
  const Rows answered = read_all(out, 4096, reading, SIZE_MAX);
  FUZZ_CHECK(answered.fields.size() == decoded.size());
  std::size_t messages_due = 0;
  std::uint64_t cells = 0;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const auto& row = answered.fields[i];
    const auto& in = decoded[i];
    FUZZ_CHECK(row.size() == std::max(in.size(), width) + 6);
    for (std::size_t f = 0; f < width; ++f) FUZZ_CHECK(row[f] == (f < in.size() ? in[f] : ""));
    for (std::size_t f = width; f < in.size(); ++f) FUZZ_CHECK(row[f + 6] == in[f]);
    const std::string& outcome = row[width + 4];
    const std::string& reason = row[width + 5];
    FUZZ_CHECK(outcome == "found" || outcome == "not_found" || outcome == "rejected");
    // Only the number's field decides the row: one that does not decode
    // refuses it; any other is counted, and named unless the row is refused.
    const auto& bad = undecoded[i];
    const bool number_undecoded = std::find(bad.begin(), bad.end(), column) != bad.end();
    if (number_undecoded) FUZZ_CHECK(outcome == "rejected");
    cells += bad.size() - (number_undecoded ? 1 : 0);
    if (bad.size() > (number_undecoded ? 1u : 0u) && outcome != "rejected") ++messages_due;
    if (outcome == "rejected") {
      ++messages_due;
      FUZZ_CHECK(!reason.empty());
      for (std::size_t f = width; f < width + 4; ++f) FUZZ_CHECK(row[f].empty());
    } else {
      FUZZ_CHECK(reason.empty());
    }
  }
  const pevro::cli::RunCounts& counts = answerer.counts();
  messages_due += counts.short_rows + counts.long_rows;
  std::size_t messages = 0;
  for (std::size_t at = diagnostics.find('\n'); at != std::string::npos; at = diagnostics.find('\n', at + 1)) ++messages;
  FUZZ_CHECK(messages == messages_due);
  FUZZ_CHECK(counts.rows == decoded.size());
  FUZZ_CHECK(counts.undecodable_cells == cells);

  // Taken as pevro-lookup takes them, quote-free lines a block at a time and
  // the rest record by record, leaving each block early now and then: the
  // same output and messages.
  pevro::cli::RowAnswerer blocks(lookup(), settings);
  blocks.set_minimum_width(column + 1);
  std::string blocks_out, blocks_diagnostics;
  pevro::StringSource source(csv, block);
  pevro::CsvReader reader(source, block, reading, limit);
  // A block stops after the row that brings the output 64 bytes on.
  pevro::cli::TableRows rows(reader);
  while (blocks.answer_next(rows, blocks_out, blocks_diagnostics, blocks_out.size() + 64, column)) {
  }
  FUZZ_CHECK(blocks_out == out);
  FUZZ_CHECK(blocks_diagnostics == diagnostics);

  // On threads (--threads), the table cut into blocks of a few bytes, so
  // that block edges fall inside quoted fields, read from a pipe that
  // pauses, so that a block both goes on across reads and ends before one
  // that would wait, by a reader that read more at a time before the
  // blocks (as a run's reader reads a megabyte): the same output, messages
  // and counts.
  StringSink threads_out, threads_diagnostics;
  pevro::cli::BlockOutput out_block(threads_out), diagnostics_block(threads_diagnostics);
  pevro::cli::RowAnswerer main(lookup(), settings);
  main.set_minimum_width(column + 1);
  {
    PausingString threads_source(csv, block);
    pevro::CsvReader threads_reader(threads_source, 3 * block + 1, reading, limit);
    pevro::cli::ParallelRows rows(lookup(), settings, 2);
    FUZZ_CHECK(rows.run_table(threads_reader, column, pevro::cli::BlockSize{.bytes = block}, main, out_block,
                              diagnostics_block));
  }
  out_block.flush();
  diagnostics_block.flush();
  FUZZ_CHECK(threads_out.text == out);
  FUZZ_CHECK(threads_diagnostics.text == diagnostics);
  FUZZ_CHECK(main.counts().rows == counts.rows);
  FUZZ_CHECK(main.counts().short_rows == counts.short_rows && main.counts().long_rows == counts.long_rows);
  FUZZ_CHECK(main.counts().rejected_total() == counts.rejected_total());
  FUZZ_CHECK(main.counts().undecodable_cells == counts.undecodable_cells);
  FUZZ_CHECK(main.any_refused() == answerer.any_refused());
}

// The same bytes as lines of the line formats: a block of whole lines
// answers as each of its lines by itself, and the line reader gives the
// lines the rows were split into, the long ones refused.
void check_line_answers(std::string_view csv, std::size_t block, std::size_t limit) {
  const std::size_t whole = csv.rfind('\n') + 1;  // 0 when there is no LF
  for (const auto format : {pevro::cli::Format::kTsv, pevro::cli::Format::kJson}) {
    std::string_view lines = csv.substr(0, whole);
    pevro::cli::RowAnswerer one_by_one(lookup(), {.format = format, .max_row_bytes = limit});
    std::string expected_out, expected_diagnostics;
    std::vector<std::string> queries;
    for (std::size_t pos = 0; pos < lines.size();) {
      const std::size_t lf = lines.find('\n', pos);
      std::string_view line = lines.substr(pos, lf - pos);
      if (line.ends_with('\r')) line.remove_suffix(1);
      queries.emplace_back(line);
      pos = lf + 1;
    }
    pevro::cli::QueryRows one_at_a_time(queries, 1, limit);
    while (one_by_one.answer_next(one_at_a_time, expected_out, expected_diagnostics, SIZE_MAX)) {
    }
    pevro::cli::RowAnswerer blocks(lookup(), {.format = format, .max_row_bytes = limit});
    std::string blocks_out, blocks_diagnostics;
    pevro::cli::TextLines whole_lines(lines);
    while (blocks.answer_next(whole_lines, blocks_out, blocks_diagnostics, blocks_out.size() + 64)) {
    }
    FUZZ_CHECK(blocks.counts().rows == queries.size());
    FUZZ_CHECK(blocks_out == expected_out);
    FUZZ_CHECK(blocks_diagnostics == expected_diagnostics);
  }

  // The line reader, as a run takes its input: blocks of whole lines, and
  // line by line where a block holds none.
  std::vector<std::string> got;  // "" for a line refused as too long, else "=" and the line
  {
    pevro::StringSource source(csv, block);
    pevro::cli::LineInput input(source, std::max<std::size_t>(block, 16), limit);
    std::string_view lines_block, line;
    for (;;) {
      if (input.next_lines(lines_block)) {
        while (!lines_block.empty()) {
          const std::size_t lf = lines_block.find('\n');
          std::string_view text = lines_block.substr(0, lf);
          if (text.ends_with('\r')) text.remove_suffix(1);
          got.push_back(text.size() > limit ? "" : "=" + std::string(text));
          lines_block.remove_prefix(lf + 1);
        }
        continue;
      }
      const pevro::cli::LineInput::Read read = input.next(line);
      if (read == pevro::cli::LineInput::Read::kEnd) break;
      got.push_back(read == pevro::cli::LineInput::Read::kTooLong ? "" : "=" + std::string(line));
    }
  }
  std::vector<std::string> expected;
  for (std::string_view rest = csv; !rest.empty();) {
    const std::size_t lf = rest.find('\n');
    std::string_view text = rest.substr(0, lf);
    if (lf != std::string_view::npos && text.ends_with('\r')) text.remove_suffix(1);
    expected.push_back(text.size() > limit ? "" : "=" + std::string(text));
    rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
  }
  FUZZ_CHECK(got == expected);
}

// UTF-16 made UTF-8, the same in any block size, turns back into the same
// code units (halves of pairs included), less an odd last byte.
void check_utf16(std::string_view bytes, bool big_endian, std::size_t block) {
  const auto transcode = [&](std::size_t size, bool& odd) {
    pevro::StringSource source(bytes, size);
    pevro::Utf16Source utf16(source, big_endian);
    std::string out;
    char buffer[5];
    for (std::size_t n; (n = utf16.read(buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    odd = utf16.odd_byte_at_end();
    return out;
  };
  bool odd = false, odd_again = false;
  const std::string utf8 = transcode(block, odd);
  FUZZ_CHECK(utf8 == transcode(4096, odd_again) && odd == odd_again);
  FUZZ_CHECK(odd == (bytes.size() % 2 == 1));
  // Back: each sequence is a code point, or a half of a pair in the same form.
  std::string units;
  const auto put = [&](std::uint32_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    units += big_endian ? high : low;
    units += big_endian ? low : high;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const pevro::Utf8Char c = pevro::decode_utf8_char(utf8, i);
    if (c.length != 0) {
      if (c.code_point >= 0x10000) {
        put(0xD800 + ((c.code_point - 0x10000) >> 10));
        put(0xDC00 + ((c.code_point - 0x10000) & 0x3FF));
      } else {
        put(c.code_point);
      }
      i += c.length;
      continue;
    }
    FUZZ_CHECK(i + 3 <= utf8.size() && static_cast<unsigned char>(utf8[i]) == 0xED);
    put(0xD000 | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6) | (static_cast<unsigned char>(utf8[i + 2]) & 0x3F));
    i += 3;
  }
  FUZZ_CHECK(units == bytes.substr(0, bytes.size() & ~std::size_t{1}));
}

// The library answers a written number as the rules read it, and an
// integer as its digits written.
void check_library(std::string_view text, const pevro::NormalizedNumber& n) {
  const pevro::Database& db = *lookup().database();
  const pevro::AnswerCode code = db.code(text);
  pevro::AnswerCode batch = 0;
  db.lookup_codes(std::span<const std::string_view>(&text, 1), std::span<pevro::AnswerCode>(&batch, 1));
  FUZZ_CHECK(batch == code);
  const pevro::Answer& answer = db.answers()[code];
  if (!n.ok) {
    FUZZ_CHECK(answer.outcome == pevro::Outcome::rejected && answer.reason == pevro::refusal_text(n.refusal));
  } else {
    const pevro::IndexedAnswer typed = lookup().answer(n.digits());
    FUZZ_CHECK(typed.outcome == pevro::QueryOutcome::kFound ? code == typed.region
                                                            : answer.outcome == pevro::Outcome::not_found);
  }
  std::int64_t value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  if (read.ec == std::errc() && read.ptr == text.data() + text.size()) {
    FUZZ_CHECK(db.code(value) == db.code(std::to_string(value)));
  }
}

// An accepted number reads the same in every form a spreadsheet writes it.
void check_normalizer(std::string_view text) {
  const pevro::NormalizedNumber n = pevro::normalize_written_number(text);
  check_library(text, n);
  if (!n.ok) {
    FUZZ_CHECK(n.refusal != pevro::Refusal::kNone && !pevro::refusal_text(n.refusal).empty() && n.digits().empty());
    return;
  }
  const std::string digits(n.digits());
  FUZZ_CHECK(digits.size() == 11 && digits[0] == '1');
  for (const char c : digits) FUZZ_CHECK(c >= '0' && c <= '9');
  for (const std::string& form : {digits + ".0", digits + ".00", "=\"" + digits + "\"", "'" + digits,
                                  digits.substr(0, 1) + "." + digits.substr(1) + "E+10"}) {
    FUZZ_CHECK(pevro::normalize_written_number(form).digits() == digits);
  }
  FUZZ_CHECK(!pevro::normalize_written_number(digits.substr(0, 1) + "." + digits.substr(1, 5) + "E+10").ok);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t control = data[0];
  const std::uint8_t options = data[1];
  const std::size_t column = options & 3;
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
  static constexpr std::size_t kLimits[] = {pevro::kMaxRowBytes, 5, 16, 64};
  const std::size_t limit = kLimits[(options >> 2) & 3];

  check_records(csv, block, dialect, limit);
  check_table_answers(csv, block, dialect, limit, column, normalize, encoding);
  check_line_answers(csv, block, limit);
  check_utf16(csv, options & 0x10, block);
  check_normalizer(csv);
  return 0;
}
