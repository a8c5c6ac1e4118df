// The formats import reads, one table entry each: its name, how it looks,
// and its reader, which gives every format's rows the same ImportResult. A
// new format is one more entry here; the command has no format of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/input_file.h"
#include "import/columns.h"
#include "import/import_result.h"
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
  // Whether the file's bytes have this format's marks. import does not guess
  // a format: without --format it reads CSV, as it always has, since a guess
  // would change what it does with a file given without one.
  bool (*looks_like)(std::string_view bytes);
  // The whole file's rows, or why the file cannot be read at all. The input
  // is read from where it stands, as a stream or, within a limit, whole.
  Result<ImportResult> (*read)(Input& input, const TableOptions& options);
};

// The formats, the one import reads when none is named first.
std::span<const ImportFormat> import_formats();

const ImportFormat* import_format_named(std::string_view name);

}  // namespace pevro::tools
