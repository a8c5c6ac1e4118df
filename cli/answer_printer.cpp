#include "answer_printer.h"

#include "gbk_text.h"
#include "io_failure.h"
#include "messages.h"
#include "region_fields.h"
#include "utf8_text.h"

namespace pevro::cli {
namespace {

std::string rendered_answer(const OutputFormat& format, const PlaceFields& place, RowOutcome outcome) {
  std::string out;
  format.write_answer(place, outcome, out);
  out += format.row_end();
  return out;
}

}  // namespace

AnswerPrinter::AnswerPrinter(Format format, const FirstMatchIndex& index)
    : format_(output_format(format)),
      plain_echo_before_(format_.plain_echo_before()),
      plain_echo_after_(format_.plain_echo_after()) {
  PlaceFields unknown;
  unknown.fill(text::kUnknown);
  not_found_ = rendered_answer(format_, unknown, RowOutcome::kNotFound);
  // The place columns are a region text's fields, in its order.
  static_assert(kPlaceColumns.size() == 4);
  found_.reserve(index.region_count());
  for (std::uint32_t region = 0; region < index.region_count(); ++region) {
    const RegionFields f = split_region_text(index.region(region));
    const std::string utf8[] = {gbk_to_utf8(f.province), gbk_to_utf8(f.city), gbk_to_utf8(f.area_code),
                                gbk_to_utf8(f.card_type)};
    found_.push_back(rendered_answer(format_, {utf8[0], utf8[1], utf8[2], utf8[3]}, RowOutcome::kFound));
  }
}

void AnswerPrinter::print_header(const std::vector<std::string_view>& input_header, std::string& out) const {
  format_.write_header(input_header, out);
  out += format_.row_end();
}

void AnswerPrinter::print(const PrintedRow& row, std::string& out, std::string& diagnostics) {
  std::string_view input = row.input;
  if (!row.input_is_utf8 && !is_valid_utf8(input)) {
    shown_input_ = sanitize_utf8(input);
    input = shown_input_;
  }

  format_.write_echo(row, input, out);
  const RowOutcome outcome = row_outcome(row.answer);
  if (outcome == RowOutcome::kFound) {
    out += found_[row.answer.region];
    return;
  }
  if (outcome == RowOutcome::kNotFound) {
    out += not_found_;
    return;
  }

  std::string message;
  if (outcome == RowOutcome::kRejected) {
    message = row.refusal.empty() ? text::kRejectedInput : row.refusal;
  } else if (outcome == RowOutcome::kMissingData) {
    message = text::kDataFileMissing;
  } else {
    message = error_display_text(row.answer.failure->what());
  }
  format_.write_refusal(row, outcome, message, out);
  out += format_.row_end();

  diagnostics += "pevro-lookup: ";
  if (row.line > 0) diagnostics += "stdin:" + std::to_string(row.line) + ": ";
  if (row.has_input) {
    append_tsv_escaped(diagnostics, input);
    diagnostics += ": ";
  }
  diagnostics += message;
  diagnostics += '\n';
}

}  // namespace pevro::cli
