// The formats, one type each.
#include "byte_words.h"
#include "csv_writer.h"
#include "json_writer.h"
#include "messages.h"
#include "output_format.h"

namespace pevro::cli {
namespace {

// The query, then the place fields; a refused row has the message instead.
// Backslash escapes keep one row on one line.
class TsvFormat final : public OutputFormat {
 public:
  TsvFormat() : OutputFormat("\n", "", "") {}

  void write_echo(const PrintedRow&, std::string_view shown_input, std::string& out) const override {
    append_tsv_escaped(out, shown_input);
  }
  void write_answer(const PlaceFields& place, RowOutcome, std::string& out) const override {
    for (const std::string_view field : place) {
      out += '\t';
      append_tsv_escaped(out, field);
    }
  }
  void write_refusal(const PrintedRow&, RowOutcome, std::string_view message, std::string& out) const override {
    out += '\t';
    append_tsv_escaped(out, message);
  }
};

// One object per row: "input", "outcome", then the place fields, or for a
// refused row the message (and the code of an I/O error, and the caption of
// the window's message box where the window would show one).
class JsonFormat final : public OutputFormat {
 public:
  JsonFormat() : OutputFormat("}\n", "{\"input\":\"", "\"") {}

  void write_echo(const PrintedRow&, std::string_view shown_input, std::string& out) const override {
    out += "{\"input\":";
    json::append_string(out, shown_input);
  }
  // Members only: the object's '{' and input are already out.
  void write_answer(const PlaceFields& place, RowOutcome outcome, std::string& out) const override {
    json::Writer json(out, json::Writer::InsideObject{});
    out += ',';
    json.member(kOutcomeColumn, outcome_name(outcome));
    for (std::size_t i = 0; i < place.size(); ++i) json.member(kPlaceColumns[i], place[i]);
  }
  void write_refusal(const PrintedRow& row, RowOutcome outcome, std::string_view message,
                     std::string& out) const override {
    json::Writer json(out, json::Writer::InsideObject{});
    out += ',';
    json.member(kOutcomeColumn, outcome_name(outcome));
    if (outcome == RowOutcome::kIoError) json.member("code", row.answer.failure->code());
    json.member("message", message);
    if (row.refusal.empty() && outcome == RowOutcome::kRejected) {
      json.member("caption", text::kRejectedInputCaption);
    } else if (outcome == RowOutcome::kMissingData) {
      json.member("caption", text::kDataFileMissingCaption);
    }
  }
};

// The input row's fields, then the answer's columns; a refused row's place
// fields are empty.
class CsvFormat final : public OutputFormat {
 public:
  CsvFormat() : OutputFormat("\n", "", "") {}

  void write_header(const std::vector<std::string_view>& input_header, std::string& out) const override {
    append_csv_fields(out, input_header);
    for (const std::string_view name : kPlaceColumns) {
      out += ',';
      out += name;
    }
    out += ',';
    out += kOutcomeColumn;
  }
  void write_echo(const PrintedRow& row, std::string_view, std::string& out) const override {
    if (!row.csv_text.empty()) {
      out += row.csv_text;
    } else if (row.csv_fields) {
      append_csv_fields(out, *row.csv_fields);
    }
  }
  void write_answer(const PlaceFields& place, RowOutcome outcome, std::string& out) const override {
    for (const std::string_view field : place) {
      out += ',';
      append_csv_field(out, field);
    }
    out += ',';
    out += outcome_name(outcome);
  }
  void write_refusal(const PrintedRow&, RowOutcome outcome, std::string_view, std::string& out) const override {
    out.append(kPlaceColumns.size(), ',');
    out += ',';
    out += outcome_name(outcome);
  }
};

}  // namespace

void OutputFormat::write_header(const std::vector<std::string_view>&, std::string&) const {}

const OutputFormat& output_format(Format format) {
  static const TsvFormat tsv;
  static const JsonFormat json;
  static const CsvFormat csv;
  switch (format) {
    case Format::kTsv: return tsv;
    case Format::kJson: return json;
    case Format::kCsv: return csv;
  }
  return tsv;
}

void append_tsv_escaped(std::string& out, std::string_view utf8) {
  // Plain runs are copied whole: most text has nothing to escape.
  std::size_t run = 0;
  for (std::size_t i; (i = byte_words::find_any(utf8, run, '\\', '\t', '\r', '\n')) != std::string_view::npos;) {
    out.append(utf8.data() + run, i - run);
    run = i + 1;
    switch (utf8[i]) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += "\\n"; break;
    }
  }
  out.append(utf8.data() + run, utf8.size() - run);
}

}  // namespace pevro::cli
