#include "answer_printer.h"

#include "gbk_text.h"
#include "io_failure.h"
#include "messages.h"
#include "region_fields.h"

namespace pevro::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_json_field(std::string& out, std::string_view key, std::string_view utf8) {
  out += ",\"";
  out += key;
  out += "\":\"";
  append_json_escaped(out, utf8);
  out += '"';
}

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
    out += ",\"outcome\":\"";
    out += outcome;
    out += '"';
    append_json_field(out, "province", province);
    append_json_field(out, "city", city);
    append_json_field(out, "area_code", area_code);
    append_json_field(out, "card_type", card_type);
  }
  return out;
}

}  // namespace

void append_json_escaped(std::string& out, std::string_view utf8) {
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
}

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
  if (format_ == Format::kTsv) {
    append_tsv_escaped(out, shown_input);
  } else {
    out += "{\"input\":\"";
    append_json_escaped(out, shown_input);
    out += '"';
  }

  std::string message;
  std::string_view caption;
  switch (answer.kind) {
    case BatchAnswer::Kind::kFound:
      out += found_columns(answer.region);
      break;
    case BatchAnswer::Kind::kNotFound:
      out += not_found_;
      break;
    case BatchAnswer::Kind::kRejected:
      message = text::kRejectedInput;
      caption = text::kRejectedInputCaption;
      break;
    case BatchAnswer::Kind::kDataFileMissing:
      message = text::kDataFileMissing;
      caption = text::kDataFileMissingCaption;
      break;
    case BatchAnswer::Kind::kIoFailure:
      message = error_display_text(answer.failure->what());
      break;
  }

  if (!message.empty()) {
    if (format_ == Format::kTsv) {
      out += '\t';
      out += message;
    } else if (answer.kind == BatchAnswer::Kind::kIoFailure) {
      out += ",\"outcome\":\"io_error\",\"code\":";
      out += std::to_string(answer.failure->code());
      append_json_field(out, "message", message);
    } else {
      out += answer.kind == BatchAnswer::Kind::kRejected ? ",\"outcome\":\"rejected\""
                                                         : ",\"outcome\":\"missing_data\"";
      append_json_field(out, "message", message);
      append_json_field(out, "caption", caption);
    }
    diagnostics += "pevro-lookup: ";
    append_tsv_escaped(diagnostics, shown_input);
    diagnostics += ": ";
    diagnostics += message;
    diagnostics += '\n';
  }
  if (format_ == Format::kJson) out += '}';
  out += '\n';
}

}  // namespace pevro::cli
