#include "row_answerer.h"

#include "byte_words.h"
#include "number_normalizer.h"

namespace pevro::cli {
namespace {

// Whether a row's fields, written as CSV, are its bytes as they stand: no
// quotes anywhere (so no field was quoted, and none holds a comma or LF),
// no CR, and no U+FEFF that would have to be quoted at the start.
bool writes_as_is(std::string_view text) {
  return !text.starts_with("\xEF\xBB\xBF") && byte_words::find_any(text, 0, '"', '\r') == std::string_view::npos;
}

// Where a message's row comes from: "stdin:LINE: ", or nothing for a
// number given on the command line.
std::string location(std::size_t line) { return line > 0 ? "stdin:" + std::to_string(line) + ": " : ""; }

}  // namespace

RowAnswerer::RowAnswerer(const BatchLookup& lookup, const RowSettings& settings)
    : lookup_(lookup),
      settings_(settings),
      printer_(settings.format, lookup.index()),
      decoder_(settings.encoding.value_or(InputEncoding::kAuto)),
      one_field_(1) {}

BatchAnswer RowAnswerer::query(std::string_view text, std::string_view& refusal) const {
  if (!settings_.normalize) return lookup_.answer(text);
  const NormalizedNumber number = normalize_written_number(text);
  if (!number.ok) {
    refusal = number.refusal;
    return BatchAnswer{};  // rejected
  }
  return lookup_.answer(number.digits());
}

void RowAnswerer::print(PrintedRow& row, std::string& out, std::string& diagnostics) {
  const RowOutcome outcome = row_outcome(row.answer);
  any_refused_ |= outcome != RowOutcome::kFound && outcome != RowOutcome::kNotFound;
  printer_.print(row, out, diagnostics);
}

void RowAnswerer::note_late_switch(std::size_t line, std::string& diagnostics) {
  if (!decoder_.late_switch) return;
  decoder_.late_switch = false;
  diagnostics += "pevro-lookup: " + location(line) +
                 "not valid UTF-8; this row and the rest are read as GB18030, the rows before it as UTF-8 "
                 "(--encoding gbk reads every row as GB18030)\n";
}

void RowAnswerer::answer_line(std::string_view query_text, std::size_t line, std::string& out,
                              std::string& diagnostics) {
  PrintedRow row;
  row.input = query_text;
  row.line = line;
  if (settings_.format == Format::kCsv) row.csv_fields = &text_;
  if (!settings_.encoding) {
    if (settings_.format == Format::kCsv) text_.assign(1, query_text);
    row.answer = query(query_text, row.refusal);
  } else {
    one_field_[0] = query_text;
    const std::string_view problem = decoder_.decode(one_field_, query_text, text_);
    note_late_switch(line, diagnostics);
    row.input = text_[0];
    row.input_is_utf8 = true;
    if (!problem.empty()) {
      row.refusal = problem;
    } else {
      row.answer = query(text_[0], row.refusal);
    }
  }
  print(row, out, diagnostics);
}

void RowAnswerer::answer_lines(std::string_view& lines, std::size_t& line_number, std::string& out,
                               std::string& diagnostics, std::size_t flush_at, std::size_t column) {
  // Rows are taken a group at a time: first each row's key is read and its
  // index entry asked for, then the rows are answered, by which time most
  // entries have arrived. A row whose echo needs no checks (see
  // plain_row_key) is printed straight away; anything else goes the long way.
  constexpr std::size_t kGroup = 32;
  struct Row {
    std::string_view text;  // without the line end
    std::int32_t key;       // -1 for a row that goes the long way
    std::size_t end;        // offset in `lines` just past the row's LF
  };
  Row rows[kGroup];
  while (!lines.empty()) {
    std::size_t count = 0;
    for (std::size_t pos = 0; count < kGroup && pos < lines.size(); ++count) {
      const std::size_t lf = byte_words::find_any(lines, pos, '\n');  // short lines: no library call
      std::string_view text = lines.substr(pos, lf - pos);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      pos = lf + 1;
      const std::int32_t key = plain_row_key(text, column);
      if (key >= 0) lookup_.prefetch(key);
      rows[count] = {text, key, pos};
    }
    for (std::size_t i = 0; i < count; ++i) {
      const Row& row = rows[i];
      ++line_number;
      if (row.key < 0 || !printer_.print_plain_row(row.text, lookup_.answer_key(row.key), out)) {
        answer_long_way(row.text, line_number, column, out, diagnostics);
      }
      if (out.size() >= flush_at || diagnostics.size() >= flush_at) {
        lines.remove_prefix(row.end);
        return;
      }
    }
    lines.remove_prefix(rows[count - 1].end);
  }
}

std::int32_t RowAnswerer::plain_row_key(std::string_view text, std::size_t column) const {
  if (settings_.normalize) return -1;
  std::string_view query = text;
  if (settings_.format == Format::kCsv) {
    // ASCII without CR (and, in these lines, without quotes) reads as
    // itself in every encoding, and its fields are written as they stand.
    if (!byte_words::is_ascii_without_cr(text)) return -1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < column; ++i) {
      const std::size_t comma = byte_words::find_any(text, start, ',');
      if (comma == std::string_view::npos) return -1;
      start = comma + 1;
    }
    query = text.substr(start, byte_words::find_any(text, start, ',') - start);
  } else if (settings_.encoding) {
    return -1;
  }
  // Digits alone need no UTF-8 check and no escaping.
  if (!byte_words::all_digits(query)) return -1;
  const TypedNumber number = read_typed_number(query);
  return number.accepted ? number.key : -1;
}

void RowAnswerer::answer_long_way(std::string_view text, std::size_t line, std::size_t column, std::string& out,
                                  std::string& diagnostics) {
  if (settings_.format != Format::kCsv) {
    answer_line(text, line, out, diagnostics);
    return;
  }
  // A line without quotes is a record of the fields between its commas.
  line_record_.fields.clear();
  line_record_.field_starts.clear();
  for (std::size_t start = 0;;) {
    const std::size_t comma = byte_words::find_any(text, start, ',');
    line_record_.fields.push_back(text.substr(start, comma - start));
    line_record_.field_starts.push_back(start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  line_record_.text = text;
  line_record_.line = line;
  line_record_.problem = {};
  answer_record(line_record_, column, out, diagnostics);
}

bool RowAnswerer::answer_csv_rows(CsvReader& reader, std::size_t column, std::string& out,
                                  std::string& diagnostics, std::size_t flush_at) {
  std::size_t first_line = 0;
  if (std::string_view lines = reader.plain_lines(first_line); !lines.empty()) {
    std::size_t line_number = first_line - 1;
    const std::size_t size = lines.size();
    answer_lines(lines, line_number, out, diagnostics, flush_at, column);
    reader.consume_plain_lines(size - lines.size(), line_number - (first_line - 1));
    return true;
  }
  if (!reader.next(csv_record_)) return false;
  answer_record(csv_record_, column, out, diagnostics);
  return true;
}

void RowAnswerer::answer_record(const CsvRecord& record, std::size_t column, std::string& out,
                                std::string& diagnostics) {
  const std::string_view problem = decoder_.decode(record.fields, record.text, text_);
  note_late_switch(record.line, diagnostics);
  PrintedRow row;
  if (decoder_.last_as_is() && record.problem.empty() && writes_as_is(record.text)) row.csv_text = record.text;
  row.csv_fields = &text_;
  row.line = record.line;
  row.has_input = column < text_.size();
  if (row.has_input) row.input = text_[column];
  row.input_is_utf8 = true;

  if (!record.problem.empty()) {
    refusal_ = "not well-formed CSV: ";
    refusal_ += record.problem;
    row.refusal = refusal_;
  } else if (!problem.empty()) {
    row.refusal = problem;
  } else if (!row.has_input) {
    refusal_ = "no column " + std::to_string(column + 1) + " in this row (it has " + std::to_string(text_.size()) +
               (text_.size() == 1 ? " field)" : " fields)");
    row.refusal = refusal_;
  } else {
    row.answer = query(row.input, row.refusal);
  }
  print(row, out, diagnostics);
}

const std::vector<std::string_view>& RowAnswerer::copy_header(const CsvRecord& record, std::string& out,
                                                              std::string& diagnostics) {
  const std::string_view problem = decoder_.decode(record.fields, record.text, text_);
  note_late_switch(record.line, diagnostics);
  // A header is never looked up; a fault in it is still worth a word.
  if (!record.problem.empty() || !problem.empty()) {
    diagnostics += "pevro-lookup: " + location(record.line) + "header: ";
    diagnostics += record.problem.empty() ? problem : record.problem;
    diagnostics += '\n';
    any_refused_ = true;
  }
  printer_.print_header(text_, out);
  return text_;
}

}  // namespace pevro::cli
