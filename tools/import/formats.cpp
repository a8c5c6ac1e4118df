#include "import/formats.h"

#include <string>

#include "import/phonedat_file.h"
#include "import/phonedat_reader.h"
#include "import/table_reader.h"

namespace pevro::tools {
namespace {

// Any bytes may be a table; it is the format a file is read in when no
// other is named.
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

constexpr ImportFormat kFormats[] = {
    {"csv", "CSV", "rows", true, looks_like_table, read_table},
    {"phonedat", "phone.dat", "entries", false, looks_like_phonedat, read_phonedat_file},
};

}  // namespace

std::span<const ImportFormat> import_formats() { return kFormats; }

const ImportFormat* import_format_named(std::string_view name) {
  for (const ImportFormat& format : kFormats)
    if (format.name == name) return &format;
  return nullptr;
}

}  // namespace pevro::tools
