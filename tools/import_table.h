// Reads a CSV or TSV of 7-digit prefixes, or of prefix ranges, and their
// four fields into ranges ready to be written as a data file.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "range_writer.h"

namespace pevro::tools {

enum class Column { kPrefix, kProvince, kCity, kAreaCode, kCardType, kIgnored, kLow, kHigh };

// "prefix,province,city,area_code,card_type" or "low,high,province,...";
// "_" skips a column. The four fields and either prefix or low and high must
// appear exactly once. Returns nothing (and a reason) if not.
std::optional<std::vector<Column>> parse_column_order(std::string_view order_text, std::string& error);

// Why a province, city, area code or card type cannot go into a data file,
// or "": not UTF-8, empty, a space or control character, a character GBK
// cannot hold (`offset` is its byte offset), an area code without its
// leading zero.
std::string text_field_problem(Column c, std::string_view utf8, std::size_t& offset);

struct ImportProblem {
  std::uint64_t line;
  std::string message;
  std::uint64_t column = 0;  // 1-based character in the line, or 0
};

struct ImportResult {
  std::vector<RangeLine> ranges;
  std::vector<std::string> regions;    // UTF-8, fields joined by spaces
  std::vector<ImportProblem> problems; // sorted by line
  std::uint64_t rows = 0;              // data rows read (header and blank lines not counted)
  std::uint64_t used = 0;              // rows that went into the ranges
  bool header = false;
  char delimiter = ',';
  std::string fatal;                   // the table cannot be read at all (a header that lacks a column)
  // Province names written with their suffix, and how many rows had each
  // ("北京市" -> 3); they are written in the short form.
  std::map<std::string, std::uint64_t> shortened_provinces;
  // Rows whose empty place fields were written as "未知" (phone.dat only).
  std::uint64_t filled_unknown = 0;
};

// The first row is a header only when it names columns (English or Chinese
// names); then it sets the order unless one is given. Without a header the
// order is prefix, province, city, area code, card type. Rows with problems
// are left out and listed; a prefix given twice with the same fields is
// fine, with different fields the later row is a problem. `utf8` is the
// whole table; a BOM at its start is dropped.
ImportResult import_table(std::string_view utf8, const std::optional<std::vector<Column>>& order);
ImportResult import_table(std::istream& in, const std::optional<std::vector<Column>>& order);

}  // namespace pevro::tools
