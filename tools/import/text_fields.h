// The rules a province, city, area code or card type passes before import
// writes it into a data file, whichever format it came in.
#pragma once

#include <cstddef>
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
// without its leading zero.
std::optional<FieldProblem> text_field_problem(Column c, std::string_view utf8);

}  // namespace pevro::tools
