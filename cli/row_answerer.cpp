#include "row_answerer.h"

#include "byte_words.h"
#include "messages.h"
#include "number_normalizer.h"
#include "utf8_text.h"

namespace pevro::cli {
namespace {

// Whether a row's fields, written as CSV, are its bytes as they stand: no
// quotes anywhere (so no field was quoted, and none holds a delimiter or
// LF), no CR, and no U+FEFF that would have to be quoted at the start.
bool writes_as_is(std::string_view text) {
  return !text.starts_with("\xEF\xBB\xBF") && byte_words::find_any(text, 0, '"', '\r') == std::string_view::npos;
}

// The refusal of a table row that ends before the number's column, counted
// as one kind whatever the numbers.
constexpr std::string_view kNoColumnKind = "the row ends before the number's column";

}  // namespace

RowAnswerer::RowAnswerer(const IndexedLookup& lookup, const RowSettings& settings)
    : lookup_(lookup),
      settings_(settings),
      printer_(settings.format, lookup.places(), settings.delimiter, settings.undecoded_as_bytes),
      decoder_(settings.encoding == InputEncoding::kAuto ? std::nullopt : settings.encoding, settings.from_utf16),
      one_field_(1),
      too_long_(too_long_row_text(settings.max_row_bytes)) {
  counts_.found_by_region.assign(lookup.places().size(), 0);
}

void RowAnswerer::resume(const Resume& at, std::size_t records_before) {
  width_ = at.width;
  header_given_ = at.header_given;
  decoder_ = RowDecoder(at.encoding, settings_.from_utf16);
  record_number_ = records_before;
  first_row_ = at.first_row;
}

void RowAnswerer::take_in(const RowAnswerer& other) {
  counts_.add(other.counts_);
  any_refused_ = any_refused_ || other.any_refused_;
}

IndexedAnswer RowAnswerer::query(std::string_view text, std::string_view& refusal) const {
  return settings_.normalize ? lookup_.answer_written(text, refusal) : lookup_.answer(text);
}

std::string_view RowAnswerer::location(std::size_t line) {
  location_.clear();
  if (line == 0) return location_;  // a number given as an argument
  location_ = settings_.source + ":" + std::to_string(line) + ": ";
  if (settings_.format == Format::kCsv) location_ += "row " + std::to_string(record_number_) + ": ";
  return location_;
}

void RowAnswerer::print(PrintedRow& row, std::string_view reason_kind, std::string& out, std::string& diagnostics) {
  switch (row_outcome(row.answer)) {
    case RowOutcome::kFound:
    case RowOutcome::kNotFound:
      counts_.count_answered(row.answer);
      break;
    case RowOutcome::kRejected:
      counts_.count_rejected(!reason_kind.empty() ? reason_kind
                             : !row.refusal.empty() ? row.refusal
                                                    : text::kRejectedInput);
      any_refused_ = true;
      break;
    case RowOutcome::kMissingData:
      ++counts_.rows;
      ++counts_.missing_data;
      any_refused_ = true;
      break;
    case RowOutcome::kIoError:
      ++counts_.rows;
      ++counts_.io_error;
      any_refused_ = true;
      break;
  }
  printer_.print(row, out, diagnostics);
}

void RowAnswerer::note_irregular_row(std::size_t fields, std::string_view where, std::string& diagnostics) {
  if (fields == width_) return;
  diagnostics += "pevro-lookup: ";
  diagnostics += where;
  diagnostics += std::to_string(fields) + (fields == 1 ? " field" : " fields") +
                 (header_given_ ? " where the header has " : " where the table has ") + std::to_string(width_);
  if (fields < width_) {
    ++counts_.short_rows;
    diagnostics += ": padded with empty fields\n";
  } else {
    ++counts_.long_rows;
    diagnostics += ": the " + std::to_string(fields - width_) + " past them follow the answer's columns\n";
  }
}

void RowAnswerer::note_undecoded_fields(std::size_t column, bool count_only, std::string_view where,
                                        std::string& diagnostics) {
  std::string fields;
  std::size_t count = 0;
  for (const std::size_t field : decoder_.undecoded()) {
    if (field == column) continue;
    fields += (count++ == 0 ? "" : ", ") + std::to_string(field + 1);
  }
  counts_.undecodable_cells += count;
  if (count == 0 || count_only) return;
  diagnostics += "pevro-lookup: ";
  diagnostics += where;
  diagnostics += (count == 1 ? "field " : "fields ") + fields + ": ";
  diagnostics += decoder_.refusal_kind();
  diagnostics += settings_.undecoded_as_bytes ? "; the row is answered, those bytes written as \\xHH\n"
                                              : "; the row is answered, those bytes written as U+FFFD\n";
}

void RowAnswerer::survey(std::size_t line, bool refused, std::size_t column) {
  if (line == 0) return;
  const bool table = settings_.format == Format::kCsv;
  const std::size_t index = table ? record_number_ - first_row_ : line - 1;
  if ((table && record_number_ < first_row_) || index >= RunCounts::kSurveyedRows) return;
  ++counts_.surveyed_rows;
  if (!refused) return;
  ++counts_.surveyed_refused;
  if (!table) return;
  for (std::size_t f = 0; f < text_.size(); ++f) {
    if (f == column || !normalize_written_number(text_[f]).ok) continue;
    if (counts_.numbers_elsewhere.size() <= f) counts_.numbers_elsewhere.resize(f + 1);
    ++counts_.numbers_elsewhere[f];
  }
}

void RowAnswerer::start_table(std::size_t first_row_fields, std::string& out) {
  width_ = std::max(first_row_fields, minimum_width_);
  first_row_ = record_number_ + 1;
  if (!settings_.name_headerless_columns) return;
  ++record_number_;  // the header is the spreadsheet's first row
  ++first_row_;
  std::vector<std::string> names;
  for (std::size_t i = 1; i <= width_; ++i) names.push_back("column " + std::to_string(i));
  printer_.print_header({names.begin(), names.end()}, out);
}

bool RowAnswerer::answer_next(RowSource& rows, std::string& out, std::string& diagnostics, std::size_t flush_at,
                              std::size_t column) {
  // The first row of a table sets its width; its lines go after it.
  const RowsIn in = rows.next(settings_.format != Format::kCsv || width_ != 0);
  switch (in.kind) {
    case RowsIn::Kind::kEnd:
      return false;
    case RowsIn::Kind::kLines: {
      std::string_view lines = in.text;
      std::size_t line_number = in.line;
      answer_lines(lines, line_number, out, diagnostics, flush_at, column);
      rows.took(in.text.size() - lines.size(), line_number - in.line);
      return true;
    }
    case RowsIn::Kind::kQuery:
      answer_one_line(in.text, in.line, out, diagnostics);
      row_answered(out, diagnostics, false);
      return true;
    case RowsIn::Kind::kTooLong:
      refuse_too_long_line(in.line, out, diagnostics);
      row_answered(out, diagnostics, true);
      return true;
    case RowsIn::Kind::kRecord:
      answer_one_record(*in.record, column, out, diagnostics);
      row_answered(out, diagnostics, in.record->too_long);
      return true;
  }
  return false;
}

void RowAnswerer::answer_one_line(std::string_view query_text, std::size_t line, std::string& out,
                                  std::string& diagnostics) {
  PrintedRow row;
  row.input = query_text;
  const bool table = settings_.format == Format::kCsv;
  if (table) {
    if (width_ == 0) start_table(1, out);
    ++record_number_;
    row.csv_fields = &text_;
    row.csv_width = 1;
  }
  row.location = location(line);
  std::string_view reason_kind;
  if (!settings_.encoding) {
    if (table) text_.assign(1, query_text);
    row.answer = query(query_text, row.refusal);
  } else {
    one_field_[0] = query_text;
    const bool decoded = decoder_.decode(one_field_, query_text, text_);
    row.input = text_[0];
    if (!decoded) {
      refusal_ = decoder_.refusal(0);
      row.refusal = refusal_;
      row.input_undecoded = true;
      row.undecoded_fields = &decoder_.undecoded();
      reason_kind = decoder_.refusal_kind();
    } else {
      row.input_is_utf8 = true;
      row.answer = query(text_[0], row.refusal);
    }
  }
  survey(line, row_outcome(row.answer) == RowOutcome::kRejected);
  print(row, reason_kind, out, diagnostics);
}

void RowAnswerer::refuse_too_long_line(std::size_t line, std::string& out, std::string& diagnostics) {
  PrintedRow row;
  if (settings_.format == Format::kCsv) {
    ++record_number_;
    text_.assign(1, std::string_view());
    row.csv_fields = &text_;
    row.csv_width = std::max<std::size_t>(width_, 1);
  }
  row.location = location(line);
  row.has_input = false;
  row.input_is_utf8 = true;
  row.refusal = too_long_;
  ++counts_.too_long_rows;
  survey(line, true);
  print(row, {}, out, diagnostics);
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
  RowWatcher::RowEnd ends[kGroup];
  std::size_t ended = 0;
  const auto tell_ends = [&] {
    if (ended > 0) watcher_->rows_answered({ends, ended});
    ended = 0;
  };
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
      bool plain = false;
      if (row.key >= 0) {
        const IndexedAnswer answer = lookup_.answer_key(row.key);
        plain = printer_.print_plain_row(row.text, answer, out);
        if (plain) {
          ++record_number_;
          counts_.count_answered(answer);
          // Past the first rows, a row costs no more than this test.
          if (settings_.format == Format::kCsv ? record_number_ < first_row_ + RunCounts::kSurveyedRows
                                               : line_number <= RunCounts::kSurveyedRows) {
            survey(line_number, false);
          }
        }
      }
      bool too_long = false;
      if (!plain) {
        const std::uint64_t too_long_before = counts_.too_long_rows;
        answer_long_way(row.text, line_number, column, out, diagnostics);
        too_long = counts_.too_long_rows != too_long_before;
      }
      if (watcher_) ends[ended++] = row_end(out, diagnostics, too_long);
      // A row refused for its length is said at once, as one read alone is.
      if (too_long || out.size() >= flush_at || diagnostics.size() >= flush_at) {
        lines.remove_prefix(row.end);
        tell_ends();
        return;
      }
    }
    lines.remove_prefix(rows[count - 1].end);
    tell_ends();
  }
}

std::int32_t RowAnswerer::plain_row_key(std::string_view text, std::size_t column) const {
  if (text.size() > settings_.max_row_bytes) return -1;
  std::string_view query = text;
  if (settings_.format == Format::kCsv) {
    // ASCII without CR (and, in these lines, without quotes) reads as
    // itself in every encoding, and its fields are written as they stand;
    // a row as wide as the table has its answer where the row ends.
    if (width_ == 0 || column >= width_) return -1;
    std::size_t delimiters = 0;
    std::size_t start = 0;
    std::size_t stop = text.size();
    const bool plain = byte_words::each_in_plain_ascii(text, settings_.delimiter, [&](std::size_t at) {
      if (delimiters + 1 == column) start = at + 1;
      if (delimiters == column) stop = at;
      ++delimiters;
    });
    if (!plain || delimiters + 1 != width_) return -1;
    query = text.substr(start, stop - start);
  }
  // Digits alone need no UTF-8 check and no escaping, and read alike in
  // every encoding, so they decide none. Written numbers read eleven plain
  // digits from 1 as themselves.
  if (!byte_words::all_digits(query)) return -1;
  if (settings_.normalize && (query.size() != 11 || query[0] != '1')) return -1;
  const TypedNumber number = read_typed_number(query);
  return number.accepted ? number.key : -1;
}

void RowAnswerer::answer_long_way(std::string_view text, std::size_t line, std::size_t column, std::string& out,
                                  std::string& diagnostics) {
  if (text.size() > settings_.max_row_bytes) {
    refuse_too_long_line(line, out, diagnostics);
    return;
  }
  if (settings_.format != Format::kCsv) {
    answer_one_line(text, line, out, diagnostics);
    return;
  }
  // A line without quotes is a record of the fields between its delimiters.
  line_record_.fields.clear();
  line_record_.field_starts.clear();
  for (std::size_t start = 0;;) {
    const std::size_t at = byte_words::find_any(text, start, settings_.delimiter);
    line_record_.fields.push_back(text.substr(start, at - start));
    line_record_.field_starts.push_back(start);
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  line_record_.text = text;
  line_record_.line = line;
  line_record_.problem = {};
  line_record_.too_long = false;
  answer_one_record(line_record_, column, out, diagnostics);
}

void RowAnswerer::answer_one_record(const CsvRecord& record, std::size_t column, std::string& out,
                                    std::string& diagnostics) {
  std::string_view reason_kind;
  bool decoded = true;
  if (record.too_long) {
    text_.assign(1, std::string_view());
  } else {
    decoded = decoder_.decode(record.fields, record.text, text_);
  }
  if (width_ == 0) start_table(text_.size(), out);
  ++record_number_;
  PrintedRow row;
  row.location = location(record.line);
  if (!record.too_long) note_irregular_row(text_.size(), row.location, diagnostics);
  // Only the number's field decides the row; the others are written as
  // valid UTF-8 all the same.
  const bool query_undecoded = !decoded && decoder_.undecoded(column);
  if (!decoded) row.undecoded_fields = &decoder_.undecoded();
  if (decoder_.last_as_is() && record.problem.empty() && text_.size() == width_ && writes_as_is(record.text)) {
    row.csv_text = record.text;
  }
  row.csv_fields = &text_;
  row.csv_width = width_;
  row.has_input = column < text_.size() && !record.too_long;
  if (row.has_input) row.input = text_[column];
  row.input_is_utf8 = !query_undecoded;
  row.input_undecoded = query_undecoded;

  if (record.too_long) {
    row.refusal = record.problem;
    ++counts_.too_long_rows;
  } else if (!record.problem.empty()) {
    refusal_ = "not well-formed CSV: ";
    refusal_ += record.problem;
    row.refusal = refusal_;
  } else if (query_undecoded) {
    refusal_ = decoder_.refusal(column);
    row.refusal = refusal_;
    reason_kind = decoder_.refusal_kind();
  } else if (!row.has_input) {
    refusal_ = "no column " + std::to_string(column + 1) + " in this row (it has " + std::to_string(text_.size()) +
               (text_.size() == 1 ? " field)" : " fields)");
    row.refusal = refusal_;
    reason_kind = kNoColumnKind;
  } else {
    row.answer = query(row.input, row.refusal);
  }
  // Said once for the row: a refused row's own message names it already.
  if (!decoded) note_undecoded_fields(column, row_outcome(row.answer) == RowOutcome::kRejected, row.location, diagnostics);
  survey(record.line, row_outcome(row.answer) == RowOutcome::kRejected, column);
  print(row, reason_kind, out, diagnostics);
}

const std::vector<std::string_view>& RowAnswerer::copy_header(const CsvRecord& record, std::string& out,
                                                              std::string& diagnostics) {
  ++record_number_;
  first_row_ = record_number_ + 1;
  header_given_ = true;
  std::string problem;
  if (record.too_long) {
    text_.assign(1, std::string_view());
    problem = record.problem;
  } else if (!decoder_.decode(record.fields, record.text, text_)) {
    problem = decoder_.refusal(decoder_.undecoded().front());
    // Written as valid UTF-8, as a row's fields are.
    header_text_.clear();
    for (std::size_t i = 0; i < text_.size(); ++i) {
      header_text_.push_back(decoder_.undecoded(i) && !settings_.undecoded_as_bytes ? sanitize_utf8(text_[i])
                                                                                   : std::string(text_[i]));
    }
    text_.assign(header_text_.begin(), header_text_.end());
  } else {
    problem = record.problem;
  }
  // A header is never looked up; a fault in it is still worth a word.
  if (!problem.empty()) {
    diagnostics += "pevro-lookup: ";
    diagnostics += location(record.line);
    diagnostics += "header: ";
    diagnostics += problem;
    diagnostics += '\n';
    any_refused_ = true;
  }
  width_ = text_.size();
  if (settings_.header_in_output) printer_.print_header(text_, out);
  return text_;
}

const std::vector<std::string_view>& RowAnswerer::pass_over(const CsvRecord& record) {
  ++record_number_;
  if (record.too_long) {
    text_.assign(1, std::string_view());
  } else {
    decoder_.decode(record.fields, record.text, text_);
  }
  return text_;
}

void RowAnswerer::print_header(const std::vector<std::string_view>& names, std::string& out) {
  printer_.print_header(names, out);
}

}  // namespace pevro::cli
