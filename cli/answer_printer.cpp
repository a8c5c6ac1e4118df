#include "answer_printer.h"

#include "io_failure.h"
#include "messages.h"
#include "utf8_text.h"

namespace pevro::cli {
namespace {

std::string rendered_answer(const OutputFormat& format, const PlaceFields& place, RowOutcome outcome) {
  std::string out;
  format.write_answer(place, outcome, out);
  return out;
}

}  // namespace

AnswerPrinter::AnswerPrinter(Format format, std::span<const Answer> places, char delimiter, bool undecoded_as_bytes)
    : format_(make_output_format(format, delimiter, undecoded_as_bytes)),
      plain_echo_before_(format_->plain_echo_before()),
      plain_echo_after_(format_->plain_echo_after()) {
  PlaceFields unknown;
  unknown.fill(text::kUnknown);
  not_found_open_ = rendered_answer(*format_, unknown, RowOutcome::kNotFound);
  not_found_ = not_found_open_ + std::string(format_->row_end());
  // The place columns are a region text's fields, in its order.
  static_assert(kPlaceColumns.size() == 4);
  found_.reserve(places.size());
  found_open_.reserve(places.size());
  for (const Answer& place : places) {
    found_open_.push_back(rendered_answer(
        *format_, {place.province, place.city, place.area_code, place.card_type}, RowOutcome::kFound));
    found_.push_back(found_open_.back() + std::string(format_->row_end()));
  }
}

void AnswerPrinter::print_header(const std::vector<std::string_view>& input_header, std::string& out) const {
  format_->write_header(input_header, out);
  out += format_->row_end();
}

void AnswerPrinter::print(const PrintedRow& row, std::string& out, std::string& diagnostics) {
  std::string_view input = row.input;
  if (!row.input_is_utf8 && !row.input_undecoded && !is_valid_utf8(input)) {
    shown_input_ = sanitize_utf8(input);
    input = shown_input_;
  }

  format_->write_echo(row, input, out);
  const RowOutcome outcome = row_outcome(row.answer);
  if (outcome == RowOutcome::kFound || outcome == RowOutcome::kNotFound) {
    const bool found = outcome == RowOutcome::kFound;
    out += found ? found_open_[row.answer.region] : not_found_open_;
    format_->write_trailing(row, out);
    out += format_->row_end();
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
  format_->write_refusal(row, outcome, message, out);
  format_->write_trailing(row, out);
  out += format_->row_end();

  // The data file's troubles are said once for the run, not per row.
  if (outcome != RowOutcome::kRejected) return;
  diagnostics += "pevro-lookup: ";
  diagnostics += row.location;
  if (row.has_input) {
    append_tsv_escaped_bytes(diagnostics, row.input_undecoded ? row.input : input);
    diagnostics += ": ";
  }
  diagnostics += message;
  diagnostics += '\n';
}

}  // namespace pevro::cli
