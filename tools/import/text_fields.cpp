#include "import/text_fields.h"

#include "common/text.h"
#include "dataset/card_type_names.h"
#include "dataset/province_names.h"
#include "datafile/range_writer.h"
#include "gbk_text.h"
#include "input_limits.h"
#include "messages.h"
#include "utf8_text.h"

namespace pevro::tools {
namespace {

// The form check wants of an area code: "未知", or 0 and two or three digits
// (010, 0755).
bool is_area_code(std::string_view f) {
  return f == text::kUnknown || ((f.size() == 3 || f.size() == 4) && f[0] == '0' && all_digits(f));
}

}  // namespace

std::optional<FieldProblem> text_field_problem(Column c, std::string_view f) {
  const std::string label = column_label(c);
  if (!is_valid_utf8(f)) return FieldProblem{label + " is not valid UTF-8"};
  if (f.empty()) return FieldProblem{label + " is empty"};
  if (!is_plain_field(f))
    return FieldProblem{label + " " + quoted_excerpt(f) + " holds a space or control character"};
  if (std::optional<Unencodable> u = first_unencodable(f)) {
    return FieldProblem{label + " " + quoted_excerpt(f) + " holds \"" +
                            visible_text(f.substr(u->offset, decode_utf8_char(f, u->offset).length)) + "\" (" +
                            code_point_name(u->code_point) +
                            "), which the data file's encoding (GBK, code page 936) cannot hold",
                        u->offset};
  }
  if (c == Column::kAreaCode && all_digits(f) && f[0] != '0' && f.size() <= 3)
    return FieldProblem{"area code " + quoted_excerpt(f) + " has lost its leading zero (write 0" + std::string(f) +
                        "; a spreadsheet drops it unless the column is formatted as text)"};
  if (c == Column::kAreaCode && !is_area_code(f))
    return FieldProblem{"area code " + quoted_excerpt(f) +
                        " is neither 未知 nor 0 followed by two or three digits (010, 0755), the form every "
                        "area code has; check --strict would flag it"};
  return std::nullopt;
}

std::optional<FieldProblem> place_fields_problem(const PlaceFields& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (std::optional<FieldProblem> problem = text_field_problem(kPlaceColumns[i], fields[i])) return problem;
  return std::nullopt;
}

void write_in_default_names(PlaceFields& fields, NameChanges& changes) {
  std::string& province = fields[0];
  if (std::optional<std::string> short_form = province_short_form(province)) {
    ++changes.shortened_provinces[province];
    province = *short_form;
  }
  std::string& card_type = fields[3];
  if (std::optional<std::string> full_form = card_type_full_form(card_type)) {
    ++changes.expanded_card_types[card_type];
    card_type = *full_form;
  }
}

void add_name_changes(NameChanges& into, const NameChanges& from, std::uint64_t times) {
  for (const auto& [form, n] : from.shortened_provinces) into.shortened_provinces[form] += n * times;
  for (const auto& [form, n] : from.expanded_card_types) into.expanded_card_types[form] += n * times;
}

std::optional<std::string> written_text_problem(const PlaceFields& fields) {
  // As the record holds it: from the space after the high bound.
  const std::string text = " " + fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3];
  std::string gbk;
  if (!utf8_to_gbk(text, gbk)) return std::nullopt;
  if (gbk.size() > kMaxRowBytes) return record_too_long_text(gbk.size());
  if (!reads_as_utf8(gbk)) return std::nullopt;
  return "the text " + quoted_excerpt(std::string_view(text).substr(1)) +
         " would be written as GBK bytes that are also valid UTF-8, which check takes for a text saved in the "
         "wrong encoding (utf8_text)";
}

}  // namespace pevro::tools
