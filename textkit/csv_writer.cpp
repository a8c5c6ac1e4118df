/*
 * Appends to the caller's string without clearing it, so a row or a whole table can build up in
 * one buffer.
 */
#include "csv_writer.h"

#include "byte_words.h"

namespace pevro {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool needs_quotes(std::string_view field, const CsvStyle& style) {
  // Nothing here tells whether the field will start the output, so the mark forces quotes in any
  // position.
  if (field.starts_with(kBom)) return true;
  if (style.quote_edge_spaces && !field.empty() && (field.front() == ' ' || field.back() == ' ')) return true;
  return byte_words::find_any(field, 0, style.delimiter, '"', '\r', '\n') != std::string_view::npos;
}

}  // namespace

void append_csv_field(std::string& out, std::string_view field, const CsvStyle& style) {
  if (!needs_quotes(field, style)) {
    out += field;
    return;
  }
  out += '"';
  // Each pass copies up to and including a quote, then adds a second one: a"b goes out as a", then
  // ", then b.
  for (std::size_t from = 0;;) {
    const std::size_t q = field.find('"', from);
    if (q == std::string_view::npos) {
      out.append(field.substr(from));
      break;
    }
    out.append(field.substr(from, q + 1 - from));
    out += '"';
    from = q + 1;
  }
  out += '"';
}

void append_csv_fields(std::string& out, const std::vector<std::string_view>& fields, const CsvStyle& style) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += style.delimiter;
    append_csv_field(out, fields[i], style);
  }
}

}  // namespace pevro
