#include "answer_printer.h"

#include "gbk_text.h"
#include "io_failure.h"
#include "json_writer.h"
#include "messages.h"
#include "region_fields.h"

namespace pevro::cli {
namespace {

// The four fields, in UTF-8, in the output's form (without the input).
std::string columns(Format format, std::string_view province, std::string_view city,
                    std::string_view area_code, std::string_view card_type, std::string_view outcome) {
  std::string out;
  if (format == Format::kTsv) {
    for (const std::string_view field : {province, city, area_code, card_type}) {
      out += '\t';
      append_tsv_escaped(out, field);
    }
  } else {
    // Members only: the printer puts them after the input's own.
    json::Writer(out, json::Writer::InsideObject{})
        .member("outcome", outcome)
        .member("province", province)
        .member("city", city)
        .member("area_code", area_code)
        .member("card_type", card_type);
  }
  return out;
}

}  // namespace

void append_tsv_escaped(std::string& out, std::string_view utf8) {
  for (const char ch : utf8) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += ch;
    }
  }
}

AnswerPrinter::AnswerPrinter(Format format, const FirstMatchIndex& index)
    : format_(format),
      index_(index),
      found_cache_(index.region_count()),
      cached_(index.region_count(), false),
      not_found_(columns(format, text::kUnknown, text::kUnknown, text::kUnknown, text::kUnknown,
                         "not_found")) {}

const std::string& AnswerPrinter::found_columns(std::uint32_t region) {
  if (!cached_[region]) {
    const RegionFields f = split_region_text(index_.region(region));
    found_cache_[region] = columns(format_, gbk_to_utf8(f.province), gbk_to_utf8(f.city),
                                   gbk_to_utf8(f.area_code), gbk_to_utf8(f.card_type), "found");
    cached_[region] = true;
  }
  return found_cache_[region];
}

void AnswerPrinter::print(std::string_view input, const BatchAnswer& answer, std::string& out,
                          std::string& diagnostics) {
  const std::string shown_input = sanitize_utf8(input);
  json::Writer json(out);
  if (format_ == Format::kTsv) {
    append_tsv_escaped(out, shown_input);
  } else {
    json.begin_object().member("input", shown_input);
  }

  // Tab-separated columns start with their tab; JSON members go into the open object.
  const auto append_columns = [&](const std::string& columns) {
    if (format_ == Format::kTsv) {
      out += columns;
    } else {
      json.raw_members(columns);
    }
  };
  std::string message;
  std::string_view caption;
  if (answer.failed()) {
    message = error_display_text(answer.failure->what());
  } else {
    switch (answer.outcome) {
      case QueryOutcome::kFound:
        append_columns(found_columns(answer.region));
        break;
      case QueryOutcome::kNotFound:
        append_columns(not_found_);
        break;
      case QueryOutcome::kRejected:
        message = text::kRejectedInput;
        caption = text::kRejectedInputCaption;
        break;
      case QueryOutcome::kDataFileMissing:
        message = text::kDataFileMissing;
        caption = text::kDataFileMissingCaption;
        break;
    }
  }

  if (!message.empty()) {
    if (format_ == Format::kTsv) {
      out += '\t';
      out += message;
    } else if (answer.failed()) {
      json.member("outcome", "io_error").member("code", answer.failure->code()).member("message", message);
    } else {
      json.member("outcome", answer.outcome == QueryOutcome::kRejected ? "rejected" : "missing_data")
          .member("message", message)
          .member("caption", caption);
    }
    diagnostics += "pevro-lookup: ";
    append_tsv_escaped(diagnostics, shown_input);
    diagnostics += ": ";
    diagnostics += message;
    diagnostics += '\n';
  }
  if (format_ == Format::kJson) json.end_object();
  out += '\n';
}

}  // namespace pevro::cli
