#include "import/formats.h"

#include <string>

#include "import/data_file_reader.h"
#include "import/phonedat_file.h"
#include "import/phonedat_reader.h"
#include "import/table_reader.h"

namespace pevro::tools {
namespace {

// Any bytes may be a table; it is the format a file is read in when no
// other's marks are found.
bool looks_like_table(std::string_view) { return true; }

Result<ImportResult> read_table(std::string_view bytes, const TableOptions& options) {
  const InputText input = decode_input(bytes, options.encoding);
  if (!input.error.empty()) return Failure{.message = input.error, .line = input.error_line};
  Result<ImportResult> result = import_table(input.utf8, options.order);
  if (result) {
    result->read_as_gb18030 = input.read_as_gb18030;
    result->first_non_utf8_line = input.first_non_utf8_line;
  }
  return result;
}

Result<ImportResult> read_phonedat_file(std::string_view bytes, const TableOptions&) {
  const Result<PhoneDat, PhoneDatError> dat = read_phonedat(bytes);
  if (!dat) {
    const PhoneDatError& e = dat.failure();
    const std::string entry = e.entry >= 0 ? "index entry " + std::to_string(e.entry) + ", " : "";
    return Failure{.message = entry + "byte " + std::to_string(e.byte_offset) + ": " + e.message};
  }
  return import_phonedat(*dat);
}

Result<ImportResult> read_data_file(std::string_view bytes, const TableOptions&) { return import_data_file(bytes); }

// Binary first: a phone.dat's head is never text. A data file's lines are
// never CSV rows (no comma or tab), and CSV takes whatever is left.
constexpr ImportFormat kFormats[] = {
    {"phonedat", "phone.dat", "entries", false,
     "a 4-digit version and an index offset that fits the file, then\n"
     "index entries of 9 bytes",
     looks_like_phonedat, read_phonedat_file},
    {"data", "data file", "records", false,
     "a first line of two numbers and a text after a space (\"1380000 1380099\n"
     "北京 北京 010 中国移动\"), no tab or comma in the first lines; read as a\n"
     "query reads it",
     looks_like_data_file, read_data_file},
    {"csv", "CSV", "rows", true, "anything else: CSV, or TSV when the first row holds a tab", looks_like_table,
     read_table},
};

}  // namespace

std::span<const ImportFormat> import_formats() { return kFormats; }

const ImportFormat* import_format_named(std::string_view name) {
  for (const ImportFormat& format : kFormats)
    if (format.name == name) return &format;
  return nullptr;
}

const ImportFormat& import_format_of(std::string_view bytes) {
  for (const ImportFormat& format : kFormats)
    if (format.looks_like(bytes)) return format;
  return kFormats[std::size(kFormats) - 1];
}

std::string import_format_names() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kFormats); ++i)
    names += (i == 0 ? "" : i + 1 == std::size(kFormats) ? " or " : ", ") + std::string(kFormats[i].name);
  return names;
}

std::string import_formats_help() {
  std::string text;
  for (const ImportFormat& format : kFormats) {
    std::string name(format.name);
    std::string_view known_by = format.known_by;
    // Continued lines stand under the first line's text.
    for (std::string indent = "  " + name + std::string(10 - name.size(), ' '); !known_by.empty();
         indent = std::string(12, ' ')) {
      const std::size_t end = known_by.find('\n');
      text += indent + std::string(known_by.substr(0, end)) + "\n";
      known_by.remove_prefix(end == std::string_view::npos ? known_by.size() : end + 1);
    }
  }
  return text;
}

}  // namespace pevro::tools
