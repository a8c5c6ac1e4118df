// Writes CSV fields and rows that csv_reader.h, spreadsheets and other RFC
// 4180 readers read back to the same text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pevro {

// How fields are written. A field is quoted, its quotes doubled, only when
// it must be: when it holds the delimiter, a quote, CR or LF, or starts
// with U+FEFF, which a reader would take for a byte order mark if the field
// started the output.
struct CsvStyle {
  // The byte between fields. Not '"', CR or LF.
  char delimiter = ',';
  // Also quote a field that starts or ends with a space. RFC 4180 keeps
  // such spaces, so pevro-lookup echoes its input's fields without; a data
  // file's export quotes them, since a reader that trims spaces around
  // unquoted fields, as pevro-data import does, would lose them.
  bool quote_edge_spaces = false;
};

void append_csv_field(std::string& out, std::string_view field, const CsvStyle& style = {});

// The fields, the delimiter between them; no line end.
void append_csv_fields(std::string& out, const std::vector<std::string_view>& fields, const CsvStyle& style = {});

}  // namespace pevro
