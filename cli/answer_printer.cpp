#include "answer_printer.h"

#include "byte_scan.h"
#include "csv_reader.h"
#include "gbk_text.h"
#include "input_text.h"
#include "io_failure.h"
#include "json_writer.h"
#include "messages.h"
#include "region_fields.h"

namespace pevro::cli {
namespace {

constexpr std::string_view kAnswerColumnNames[] = {"province", "city", "area_code", "card_type", "outcome"};

// The four place fields, in UTF-8, in the output's form (without the input).
std::string place_columns(Format format, std::string_view province, std::string_view city,
                          std::string_view area_code, std::string_view card_type, std::string_view outcome) {
  std::string out;
  switch (format) {
    case Format::kTsv:
      for (const std::string_view field : {province, city, area_code, card_type}) {
        out += '\t';
        append_tsv_escaped(out, field);
      }
      break;
    case Format::kJson:
      // Members only, after the input's own.
      out += ',';
      json::Writer(out, json::Writer::InsideObject{})
          .member("outcome", outcome)
          .member("province", province)
          .member("city", city)
          .member("area_code", area_code)
          .member("card_type", card_type);
      break;
    case Format::kCsv:
      for (const std::string_view field : {province, city, area_code, card_type, outcome}) {
        out += ',';
        append_csv_field(out, field);
      }
      break;
  }
  return out;
}

void append_csv_row(std::string& out, const std::vector<std::string_view>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    append_csv_field(out, fields[i]);
  }
}

}  // namespace

RowOutcome row_outcome(const BatchAnswer& answer) {
  if (answer.failed()) return RowOutcome::kIoError;
  switch (answer.outcome) {
    case QueryOutcome::kFound: return RowOutcome::kFound;
    case QueryOutcome::kNotFound: return RowOutcome::kNotFound;
    case QueryOutcome::kRejected: return RowOutcome::kRejected;
    case QueryOutcome::kDataFileMissing: return RowOutcome::kMissingData;
  }
  return RowOutcome::kIoError;
}

std::string_view outcome_name(RowOutcome outcome) {
  switch (outcome) {
    case RowOutcome::kFound: return "found";
    case RowOutcome::kNotFound: return "not_found";
    case RowOutcome::kRejected: return "rejected";
    case RowOutcome::kMissingData: return "missing_data";
    case RowOutcome::kIoError: return "io_error";
  }
  return "io_error";
}

void append_tsv_escaped(std::string& out, std::string_view utf8) {
  // Plain runs are copied whole: most text has nothing to escape.
  std::size_t run = 0;
  for (std::size_t i; (i = byte_scan::find_any<'\\', '\t', '\r', '\n'>(utf8, run)) != std::string_view::npos;) {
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

AnswerPrinter::AnswerPrinter(Format format, const FirstMatchIndex& index)
    : format_(format),
      not_found_(place_columns(format, text::kUnknown, text::kUnknown, text::kUnknown, text::kUnknown,
                               outcome_name(RowOutcome::kNotFound))) {
  found_.reserve(index.region_count());
  for (std::uint32_t region = 0; region < index.region_count(); ++region) {
    const RegionFields f = split_region_text(index.region(region));
    found_.push_back(place_columns(format, gbk_to_utf8(f.province), gbk_to_utf8(f.city), gbk_to_utf8(f.area_code),
                                   gbk_to_utf8(f.card_type), outcome_name(RowOutcome::kFound)));
  }
}

void AnswerPrinter::print_csv_header(const std::vector<std::string_view>& fields, std::string& out) const {
  append_csv_row(out, fields);
  for (const std::string_view name : kAnswerColumnNames) {
    out += ',';
    out += name;
  }
  out += '\n';
}

void AnswerPrinter::print(const PrintedRow& row, std::string& out, std::string& diagnostics) {
  std::string_view input = row.input;
  if (!row.input_is_utf8 && !is_utf8_text(input)) {
    shown_input_ = sanitize_utf8(input);
    input = shown_input_;
  }

  const BatchAnswer& answer = row.answer;
  const RowOutcome outcome = row_outcome(answer);
  if (format_ == Format::kCsv) {
    if (!row.csv_text.empty()) {
      out += row.csv_text;
    } else if (row.csv_fields) {
      append_csv_row(out, *row.csv_fields);
    }
  } else if (format_ == Format::kTsv) {
    append_tsv_escaped(out, input);
  } else {
    out += "{\"input\":";
    json::append_string(out, input);
  }
  if (outcome == RowOutcome::kFound || outcome == RowOutcome::kNotFound) {
    out += outcome == RowOutcome::kFound ? found_[answer.region] : not_found_;
    if (format_ == Format::kJson) out += '}';
    out += '\n';
    return;
  }

  std::string message;
  if (outcome == RowOutcome::kRejected) {
    message = row.refusal.empty() ? text::kRejectedInput : row.refusal;
  } else if (outcome == RowOutcome::kMissingData) {
    message = text::kDataFileMissing;
  } else {
    message = error_display_text(answer.failure->what());
  }
  print_refusal_columns(row, outcome, message, out);

  diagnostics += "pevro-lookup: ";
  if (row.line > 0) diagnostics += "stdin:" + std::to_string(row.line) + ": ";
  if (row.has_input) {
    append_tsv_escaped(diagnostics, input);
    diagnostics += ": ";
  }
  diagnostics += message;
  diagnostics += '\n';
}

void AnswerPrinter::print_refusal_columns(const PrintedRow& row, RowOutcome outcome, std::string_view message,
                                          std::string& out) const {
  switch (format_) {
    case Format::kTsv:
      out += '\t';
      append_tsv_escaped(out, message);
      break;
    case Format::kJson: {
      // The object's '{' and input are already out: go on inside it.
      json::Writer json(out, json::Writer::InsideObject{});
      out += ',';
      json.member("outcome", outcome_name(outcome));
      if (outcome == RowOutcome::kIoError) json.member("code", row.answer.failure->code());
      json.member("message", message);
      if (row.refusal.empty() && outcome == RowOutcome::kRejected) {
        json.member("caption", text::kRejectedInputCaption);
      } else if (outcome == RowOutcome::kMissingData) {
        json.member("caption", text::kDataFileMissingCaption);
      }
      out += '}';
      break;
    }
    case Format::kCsv:
      out += ",,,,,";
      out += outcome_name(outcome);
      break;
  }
  out += '\n';
}

}  // namespace pevro::cli
