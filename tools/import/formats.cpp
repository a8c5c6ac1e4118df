#include "import/formats.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/data_file_reader.h"
#include "import/phonedat_file.h"
#include "import/phonedat_reader.h"
#include "import/table_reader.h"
#include "io_failure.h"
#include "io_failure.h"
#include "text_input.h"

namespace pevro::tools {
namespace {

// Any bytes may be a table; it is the format a file is read in when no
// other's marks are found.
bool looks_like_table(ReadAheadInput&) { return true; }

// Enough of a text file to tell a data file from a table by its lines.
constexpr std::size_t kTextLookedAt = std::size_t{64} << 10;

bool looks_like_data(ReadAheadInput& input) { return looks_like_data_file(input.ahead(kTextLookedAt)); }

// A phone.dat's index lies at its end, so its marks are only all there in
// the whole file, which is read ahead (within the layout's limit) only once
// the head has them: four digits, an index offset past the head, and a NUL
// ending the first record, which no text file has.
bool looks_like_phonedat_file(ReadAheadInput& input) {
  const std::string_view head = input.ahead(kPhoneDatHeadSize);
  if (head.size() < kPhoneDatHeadSize) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (head[i] < '0' || head[i] > '9') return false;
  const std::uint32_t index = static_cast<std::uint32_t>(static_cast<unsigned char>(head[4])) |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(head[5])) << 8 |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(head[6])) << 16 |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(head[7])) << 24;
  if (index <= kPhoneDatHeadSize || index > kMaxPhoneDatBytes) return false;
  constexpr std::size_t kFirstRecordWithin = 4096;
  if (input.ahead(std::min<std::size_t>(index, kFirstRecordWithin)).find('\0') == std::string_view::npos) return false;
  const std::string_view whole = input.ahead(kMaxPhoneDatBytes + 1);
  return whole.size() <= kMaxPhoneDatBytes && looks_like_phonedat(whole);
}

// What the table's text says of how it was read, said with the changes.
std::vector<std::string> text_notes(const TextInput& text) {
  std::vector<std::string> notes = text.notes_before();
  for (std::vector<std::string> more : {text.reading_notes(), text.notes_after()})
    notes.insert(notes.end(), more.begin(), more.end());
  return notes;
}

Result<ImportResult> read_table(Input& input, const TableOptions& options) {
  std::optional<TextInput> text;
  try {
    text.emplace(input, input.name(), TextChoices{.encoding = options.encoding}, [&input] { return input.rewind(); });
  } catch (const InputRefused& refused) {
    return Failure{.message = refused.reason(), .file = input.name()};
  } catch (const IoFailure& failure) {
    return read_failure(failure);
  }
  Result<ImportResult> result =
      import_table(text->text(options.reading.block_bytes), text->separator(), options.order, options.reading);
  if (text->needs_reading_again()) {
    // Text before the first line that is not UTF-8 was read as UTF-8 and
    // was not ASCII: read as GB18030, as the whole table is, it may say
    // otherwise.
    const std::uint64_t line = text->first_non_utf8_line();
    try {
      // Named with its file: no other format would read it.
      if (!text->read_again_as_gb18030())
        return Failure{.message = "is not UTF-8 from this line on, and lines before it held characters read as "
                                  "UTF-8; " + input.name() + " cannot be read again to read them as GB18030: give "
                                  "--encoding gbk (or --encoding utf-8)",
                       .file = input.name(),
                       .line = line};
    } catch (const IoFailure& failure) {
      return read_failure(failure);
    }
    result = import_table(text->text(), text->separator(), options.order, options.reading);
  }
  if (const std::optional<TextFault>& fault = text->fault()) return Failure{.message = fault->message, .line = fault->line};
  if (!result && !text->notes_before().empty()) {
    // What was said of the text before its rows (a mark read as text, a file
    // mixing encodings) is why a table whose header looks right fails: said
    // with the failure, which is then about the input, not its format.
    Failure failure = result.failure();
    for (const std::string& note : text->notes_before()) failure.message += "; " + note;
    failure.file = input.name();
    return failure;
  }
  if (result) {
    result->read_as_gb18030 = text->read_as_gb18030();
    result->first_non_utf8_line = text->first_non_utf8_line();
    result->text_notes = text_notes(*text);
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
    // Counted from 1, as the user counts.
    const std::string entry = e.entry >= 0 ? "index entry " + std::to_string(e.entry + 1) + ", " : "";
    return Failure{.message = entry + "byte " + std::to_string(e.byte_offset) + ": " + e.message};
  }
  return import_phonedat(*dat);
}

Result<ImportResult> read_data_file(Input& input, const TableOptions&) { return import_data_file(input); }

// Binary first: a phone.dat's head is never text. A data file's lines are
// never CSV rows (no comma or tab), and CSV takes whatever is left.
constexpr ImportFormat kFormats[] = {
    {"phonedat", "phone.dat", "entries", false,
     "a 4-digit version and an index offset that fits the file, then\n"
     "index entries of 9 bytes",
     looks_like_phonedat_file, read_phonedat_file},
    {"data", "data file", "records", false,
     "a first line of two numbers and a text after a space (\"1380000 1380099\n"
     "北京 北京 010 中国移动\"), no tab or comma in the first lines; read as a\n"
     "query reads it",
     looks_like_data, read_data_file},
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

const ImportFormat& import_format_of(ReadAheadInput& input) {
  for (const ImportFormat& format : kFormats)
    if (format.looks_like(input)) return format;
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

std::string guessed_format_hint(const ImportFormat& format) {
  std::string hint = "read as a " + std::string(format.shown_as) + " by its first bytes; --format " +
                     import_format_names() + " reads it as another";
  if (format.takes_table_options)
    hint += " (a phone.dat too damaged to be known by its head: --format phonedat says what is wrong)";
  return hint;
}

bool format_may_be_wrong(const Failure& failure) {
  return failure.file.empty() && failure.code != io_code::kRecordTooLong;
}

}  // namespace pevro::tools
