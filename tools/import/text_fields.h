// The rules a province, city, area code or card type passes before import
// or merge writes it into a data file, whichever format it came in, and the
// names they are written in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "import/columns.h"

namespace pevro::tools {

struct FieldProblem {
  std::string message;
  std::size_t offset = 0;  // byte offset in the field of the character at fault
};

// Why the field cannot go into a data file, or nothing: not UTF-8, empty, a
// space or control character, a character GBK cannot hold, an area code
// that is neither "未知" nor 0 and two or three digits (with a hint when it
// lost its leading zero). These are what check --strict flags in a data
// file, so what passes here checks clean there.
std::optional<FieldProblem> text_field_problem(Column c, std::string_view utf8);

// Province, city, area code and card type, in UTF-8.
using PlaceFields = std::array<std::string, 4>;
inline constexpr std::array<Column, 4> kPlaceColumns{Column::kProvince, Column::kCity, Column::kAreaCode,
                                                     Column::kCardType};

// The first field's problem, in that order, if any.
std::optional<FieldProblem> place_fields_problem(const PlaceFields& fields);

// What writing fields in the default set's names changed, by the form the
// input wrote and how many rows wrote it ("北京市" -> 3, "移动" -> 2).
struct NameChanges {
  std::map<std::string, std::uint64_t> shortened_provinces;
  std::map<std::string, std::uint64_t> expanded_card_types;
};

// Writes a province with its suffix in its short form ("北京市" -> "北京")
// and a card type's short form in full ("移动" -> "中国移动"), counting each
// change in `changes`.
void write_in_default_names(PlaceFields& fields, NameChanges& changes);

// Adds `times` times the changes of `from` to `into`.
void add_name_changes(NameChanges& into, const NameChanges& from, std::uint64_t times = 1);

// Why the four fields, each fine and in the names they are written in,
// cannot be written together, or nothing: a record's text longer than the
// row limit (lookup/input_limits.h), which pevro-lookup stops reading at,
// or whose GBK bytes are also valid UTF-8, which check takes for text
// saved in the wrong encoding.
std::optional<std::string> written_text_problem(const PlaceFields& fields);

}  // namespace pevro::tools
