// A data file as UTF-8 CSV, one row per record in file order, with the
// header import reads back: low,high,province,city,area_code,card_type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pevro::tools {

struct ExportNote {
  std::uint64_t line;
  std::string message;
};

struct ExportResult {
  std::string csv;
  std::uint64_t records = 0;
  // Records exported as the window shows them, which is not what the line
  // holds (region text that does not decode, or not four plain fields).
  std::vector<ExportNote> notes;
  // A record that does not read (the query fails on it), or "": then `csv`
  // is incomplete and must not be written.
  std::string error;
  std::uint64_t error_line = 0;
};

ExportResult export_table(std::string_view data_file_bytes);

// One CSV field: quoted when it holds a comma, a quote, a line end or
// leading or trailing spaces.
std::string csv_field(std::string_view utf8);

}  // namespace pevro::tools
