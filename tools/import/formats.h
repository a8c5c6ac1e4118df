// The formats import and merge read, one table entry each: its name, the
// marks it is known by, and its reader, which gives every format's rows the
// same ImportResult. A new format is one more entry here; the commands have
// no format of their own, and their --help lists the entries.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/input_file.h"
#include "import/columns.h"
#include "import/import_result.h"
#include "import/read_ahead_input.h"
#include "import/table_reader.h"
#include "input_encoding.h"

namespace pevro::tools {

// What the command line says about reading a table (--columns, --encoding).
struct TableOptions {
  std::optional<std::vector<Column>> order;
  InputEncoding encoding = InputEncoding::kAuto;
  TableReading reading;
};

struct ImportFormat {
  std::string_view name;         // as --format names it
  std::string_view shown_as;     // as messages name it ("phone.dat")
  std::string_view rows_called;  // what the summary calls its rows ("entries")
  bool takes_table_options;      // whether --columns and --encoding apply
  // How a file of this format is known by its bytes, in --help's words.
  std::string_view known_by;
  // Whether the file's first bytes have this format's marks: it reads
  // ahead as far as its marks need, and the reader then reads from the
  // first byte. Throws what the input throws.
  bool (*looks_like)(ReadAheadInput& input);
  // The whole file's rows, or why the file cannot be read at all. The input
  // is read from where it stands, as a stream or, within a limit, whole. A
  // failure that names its file (`file` set) is about the input whatever
  // its format (a workbook, a pipe that cannot be read again); others are
  // the format's own.
  Result<ImportResult> (*read)(Input& input, const TableOptions& options);
};

// The formats, in the order their marks are tried; the last, CSV, takes
// any bytes.
std::span<const ImportFormat> import_formats();

const ImportFormat* import_format_named(std::string_view name);

// The first format whose marks the input's first bytes have. Throws what
// the input throws (IoFailure).
const ImportFormat& import_format_of(ReadAheadInput& input);

// "csv, data or phonedat": what --format takes.
std::string import_format_names();

// The formats and how each is known, for --help: a line a format.
std::string import_formats_help();

// What to say after a file known by its first bytes could not be read:
// which format it was taken for, and how to read it as another. A damaged
// phone.dat misses the marks it is known by and is read as CSV, which then
// fails on its binary bytes: --format phonedat says what is wrong with it.
std::string guessed_format_hint(const ImportFormat& format);

// Whether a reading that failed so may have failed for the format it was
// taken in: not when the failure names its file (a read error), nor when
// it is a record past the row limit, which only a file of the right
// format reaches.
bool format_may_be_wrong(const Failure& failure);

}  // namespace pevro::tools
