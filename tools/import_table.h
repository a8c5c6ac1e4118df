// Reads a UTF-8 CSV or TSV of 7-digit prefixes and their four fields into
// ranges ready to be written as a data file.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "range_writer.h"

namespace pevro::tools {

enum class Column { kPrefix, kProvince, kCity, kAreaCode, kCardType, kIgnored };

// "prefix,province,city,area_code,card_type"; "_" skips a column. Each of
// the five must appear exactly once. Returns nothing (and a reason) if not.
std::optional<std::vector<Column>> parse_column_order(std::string_view order_text, std::string& error);

struct ImportProblem {
  std::uint64_t line;
  std::string message;
};

struct ImportResult {
  std::vector<RangeLine> ranges;
  std::vector<std::string> regions;    // UTF-8, fields joined by spaces
  std::vector<ImportProblem> problems; // sorted by line
  std::uint64_t rows = 0;              // data rows read (header and blank lines not counted)
  std::uint64_t used = 0;              // rows that went into the ranges
  bool header = false;
  char delimiter = ',';
};

// Without an explicit order, a header row that names all five columns sets
// it; otherwise the order is prefix, province, city, area code, card type.
// A first row whose prefix column is not a number is taken as a header.
// Rows with problems are left out and listed; a prefix given twice with the
// same fields is fine, with different fields the later row is a problem.
ImportResult import_table(std::istream& in, const std::optional<std::vector<Column>>& order);

}  // namespace pevro::tools
