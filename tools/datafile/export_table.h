// A data file as UTF-8 CSV, one row per record in file order, with the
// header import reads back: low,high,province,city,area_code,card_type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"

namespace pevro::tools {

// A record exported as the window shows it, which is not what its line holds
// (region text that does not decode, or not four plain fields).
struct ExportNote {
  std::uint64_t line;
  std::string message;
};

struct ExportedTable {
  std::string csv;
  std::uint64_t records = 0;
};

// Fails, with its line, at a record that does not read (the query fails on
// it): a CSV without the rest would lose records unsaid. `notes` gets a note
// for each record before that point that is exported as the window shows it.
Result<ExportedTable> export_table(std::string_view data_file_bytes, std::vector<ExportNote>& notes);

// One CSV field: quoted when it holds a comma, a quote, a line end or
// leading or trailing spaces.
std::string csv_field(std::string_view utf8);

}  // namespace pevro::tools
