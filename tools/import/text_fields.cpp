#include "import/text_fields.h"

#include "common/text.h"
#include "gbk_text.h"
#include "utf8_text.h"

namespace pevro::tools {

std::optional<FieldProblem> text_field_problem(Column c, std::string_view f) {
  const std::string label = column_label(c);
  if (!is_valid_utf8(f)) return FieldProblem{label + " is not valid UTF-8"};
  if (f.empty()) return FieldProblem{label + " is empty"};
  if (!is_plain_field(f))
    return FieldProblem{label + " \"" + visible_text(f) + "\" holds a space or control character"};
  if (std::optional<Unencodable> u = first_unencodable(f)) {
    return FieldProblem{label + " \"" + std::string(f) + "\" holds \"" +
                            visible_text(f.substr(u->offset, decode_utf8_char(f, u->offset).length)) + "\" (" +
                            code_point_name(u->code_point) +
                            "), which the data file's encoding (GBK, code page 936) cannot hold",
                        u->offset};
  }
  if (c == Column::kAreaCode && all_digits(f) && f[0] != '0')
    return FieldProblem{"area code \"" + std::string(f) + "\" has lost its leading zero (write 0" + std::string(f) +
                        "; a spreadsheet drops it unless the column is formatted as text)"};
  return std::nullopt;
}

}  // namespace pevro::tools
