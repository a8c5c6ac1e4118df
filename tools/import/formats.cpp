#include "import/formats.h"

#include <string>

#include "import/phonedat_file.h"
#include "import/phonedat_reader.h"
#include "import/table_reader.h"
#include "import/table_text.h"
#include "io_failure.h"

namespace pevro::tools {
namespace {

// Any bytes may be a table; it is the format a file is read in when no
// other is named.
bool looks_like_table(std::string_view) { return true; }

Result<ImportResult> read_table(Input& input, const TableOptions& options) {
  TableText text(input, options.encoding, false, options.reading.block_bytes);
  Result<ImportResult> result = import_table(text, options.order, options.reading);
  if (text.failure()) return *text.failure();
  if (!text.needs_reading_again()) {
    if (result) {
      result->read_as_gb18030 = text.read_as_gb18030();
      result->first_non_utf8_line = text.first_non_utf8_line();
    }
    return result;
  }
  // Text before the first line that is not UTF-8 was read as UTF-8 and was
  // not ASCII: read as GB18030, as the whole table is, it may say otherwise.
  const std::uint64_t line = text.first_non_utf8_line();
  try {
    if (!input.rewind())
      return Failure{.message = "is not UTF-8 from this line on, and lines before it held characters read as "
                                "UTF-8; " + input.name() + " cannot be read again to read them as GB18030: give "
                                "--encoding gbk (or --encoding utf-8)",
                     .line = line};
  } catch (const IoFailure& failure) {
    return read_failure(failure);
  }
  TableText again(input, options.encoding, true, options.reading.block_bytes);
  result = import_table(again, options.order, options.reading);
  if (again.failure()) return *again.failure();
  if (result) {
    result->read_as_gb18030 = true;
    result->first_non_utf8_line = line;
  }
  return result;
}

Result<ImportResult> read_phonedat_file(Input& input, const TableOptions&) {
  Result<std::string, PhoneDatError> bytes = PhoneDatError{};
  try {
    bytes = load_phonedat(input);
  } catch (const IoFailure& failure) {
    return read_failure(failure);
  }
  const Result<PhoneDat, PhoneDatError> dat = bytes ? read_phonedat(*bytes) : Result<PhoneDat, PhoneDatError>(bytes.failure());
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
