// The formats, one type each.
#include <algorithm>

#include "byte_words.h"
#include "csv_writer.h"
#include "json_writer.h"
#include "messages.h"
#include "output_format.h"
#include "utf8_text.h"

namespace pevro::cli {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void append_hex_escape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// The query, then the place fields; a refused row has the message instead.
// Backslash escapes keep one row on one line, and control bytes visible.
class TsvFormat final : public OutputFormat {
 public:
  TsvFormat() : OutputFormat("\n", "", "") {}

  void write_echo(const PrintedRow& row, std::string_view shown_input, std::string& out) const override {
    if (row.input_undecoded) {
      append_tsv_escaped_bytes(out, row.input);
    } else {
      append_tsv_escaped(out, shown_input);
    }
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

  void write_echo(const PrintedRow& row, std::string_view shown_input, std::string& out) const override {
    out += "{\"input\":";
    if (row.input_undecoded) {
      // JSON text is UTF-8: what does not decode is shown as \xHH.
      std::string shown;
      for (std::size_t i = 0; i < row.input.size();) {
        const std::size_t length = decode_utf8_char(row.input, i).length;
        if (length == 0) {
          append_hex_escape(shown, static_cast<unsigned char>(row.input[i++]));
        } else {
          shown.append(row.input.substr(i, length));
          i += length;
        }
      }
      json::append_string(out, shown);
    } else {
      json::append_string(out, shown_input);
    }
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
// fields are empty and its reason says why. The answer stands after the
// table's first `width` fields, a short row padded to them, a long row's
// further fields after the answer.
class TableFormat final : public OutputFormat {
 public:
  TableFormat(char delimiter, bool undecoded_as_bytes)
      : OutputFormat("\n", "", ""),
        delimiter_(delimiter),
        style_{.delimiter = delimiter},
        undecoded_as_bytes_(undecoded_as_bytes) {}

  void write_header(const std::vector<std::string_view>& input_header, std::string& out) const override {
    append_csv_fields(out, input_header, style_);
    for (const std::string_view name : kPlaceColumns) {
      out += delimiter_;
      out += name;
    }
    out += delimiter_;
    out += kOutcomeColumn;
    out += delimiter_;
    out += kReasonColumn;
  }
  void write_echo(const PrintedRow& row, std::string_view, std::string& out) const override {
    if (!row.csv_text.empty()) {
      out += row.csv_text;
      return;
    }
    if (!row.csv_fields) return;
    const std::vector<std::string_view>& fields = *row.csv_fields;
    const std::size_t width = row.csv_width == 0 ? fields.size() : row.csv_width;
    const std::size_t own = std::min(width, fields.size());
    for (std::size_t i = 0; i < own; ++i) {
      if (i > 0) out += delimiter_;
      append_field(row, i, out);
    }
    if (width > own) out.append(width - own, delimiter_);
  }
  void write_answer(const PlaceFields& place, RowOutcome outcome, std::string& out) const override {
    for (const std::string_view field : place) {
      out += delimiter_;
      append_csv_field(out, field, style_);
    }
    out += delimiter_;
    out += outcome_name(outcome);
    out += delimiter_;  // no reason
  }
  void write_refusal(const PrintedRow&, RowOutcome outcome, std::string_view message,
                     std::string& out) const override {
    out.append(kPlaceColumns.size() + 1, delimiter_);
    out += outcome_name(outcome);
    out += delimiter_;
    append_csv_field(out, message, style_);
  }
  void write_trailing(const PrintedRow& row, std::string& out) const override {
    if (!row.csv_fields || row.csv_width == 0) return;
    const std::vector<std::string_view>& fields = *row.csv_fields;
    for (std::size_t i = row.csv_width; i < fields.size(); ++i) {
      out += delimiter_;
      append_field(row, i, out);
    }
  }

 private:
  void append_field(const PrintedRow& row, std::size_t i, std::string& out) const {
    const std::string_view field = (*row.csv_fields)[i];
    const std::vector<std::size_t>* undecoded = row.undecoded_fields;
    if (undecoded && !undecoded_as_bytes_ && std::binary_search(undecoded->begin(), undecoded->end(), i)) {
      append_csv_field(out, sanitize_utf8(field), style_);
    } else {
      append_csv_field(out, field, style_);
    }
  }

  char delimiter_;
  CsvStyle style_;
  bool undecoded_as_bytes_;
};

}  // namespace

void OutputFormat::write_header(const std::vector<std::string_view>&, std::string&) const {}
void OutputFormat::write_trailing(const PrintedRow&, std::string&) const {}

std::unique_ptr<OutputFormat> make_output_format(Format format, char delimiter, bool undecoded_as_bytes) {
  switch (format) {
    case Format::kTsv: return std::make_unique<TsvFormat>();
    case Format::kJson: return std::make_unique<JsonFormat>();
    case Format::kCsv: return std::make_unique<TableFormat>(delimiter, undecoded_as_bytes);
  }
  return std::make_unique<TsvFormat>();
}

void append_tsv_escaped(std::string& out, std::string_view utf8) {
  // Plain runs are copied whole: most text has nothing to escape.
  std::size_t run = 0;
  for (std::size_t i; (i = byte_words::find_control_or_any(utf8, run, '\\')) != std::string_view::npos;) {
    out.append(utf8.data() + run, i - run);
    run = i + 1;
    switch (utf8[i]) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: append_hex_escape(out, static_cast<unsigned char>(utf8[i])); break;
    }
  }
  out.append(utf8.data() + run, utf8.size() - run);
}

void append_tsv_escaped_bytes(std::string& out, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t bad = first_invalid_utf8(bytes);
    if (bad == std::string_view::npos) break;
    append_tsv_escaped(out, bytes.substr(0, bad));
    append_hex_escape(out, static_cast<unsigned char>(bytes[bad]));
    bytes.remove_prefix(bad + 1);
  }
  append_tsv_escaped(out, bytes);
}

}  // namespace pevro::cli
