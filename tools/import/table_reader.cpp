#include "import/table_reader.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "common/text.h"
#include "gbk_text.h"
#include "import/csv_line.h"
#include "import/prefix_claims.h"
#include "import/text_fields.h"

namespace pevro::tools {
namespace {

std::uint64_t column_of(std::string_view line, std::size_t byte_offset) {
  std::uint64_t column = 1;
  for (std::size_t i = 0; i < byte_offset && i < line.size();) {
    const std::size_t len = decode_utf8_char(line, i).length;
    i += len == 0 ? 1 : len;
    ++column;
  }
  return column;
}

// A header names columns: at least two of its cells are column names, which
// no row of prefixes and places does.
bool names_columns(const std::vector<Cell>& cells) {
  int named = 0;
  for (const Cell& c : cells) {
    std::optional<Column> column = column_named(trim(c.text));
    if (column && *column != Column::kIgnored) ++named;
  }
  return named >= 2;
}

bool is_prefix(std::string_view f) { return f.size() == 7 && all_digits(f) && f[0] != '0'; }

// What one data row says, or why it cannot be used.
struct ParsedRow {
  std::int32_t low = 0;
  std::int32_t high = 0;
  PlaceFields text;
  std::string why;
  std::uint64_t column = 0;
};

ParsedRow parse_row(std::string_view line, const std::vector<Cell>& fields, const std::vector<Column>& order) {
  ParsedRow row;
  for (std::size_t i = 0; i < order.size() && row.why.empty(); ++i) {
    const std::string_view f = trim(fields[i].text);
    const std::size_t at = fields[i].start + static_cast<std::size_t>(f.data() - fields[i].text.data());
    auto fail = [&](std::string why, std::size_t offset_in_field = 0) {
      row.why = std::move(why);
      row.column = column_of(line, at + offset_in_field);
    };
    const Column c = order[i];
    switch (c) {
      case Column::kIgnored:
        break;
      case Column::kPrefix:
      case Column::kLow:
      case Column::kHigh: {
        if (!is_prefix(f)) {
          std::string why = std::string(column_label(c)) + " \"" + visible_text(f) +
                            "\" is not 7 digits starting with 1 to 9";
          if (c == Column::kPrefix && f.find('-') != std::string_view::npos)
            why += "; a range needs low and high columns";
          fail(std::move(why));
          break;
        }
        const std::int32_t value = std::stoi(std::string(f));
        if (c != Column::kHigh) row.low = value;
        if (c != Column::kLow) row.high = value;
        break;
      }
      default: {
        const std::size_t slot = static_cast<std::size_t>(
            std::find(kPlaceColumns.begin(), kPlaceColumns.end(), c) - kPlaceColumns.begin());
        if (std::optional<FieldProblem> problem = text_field_problem(c, f)) {
          fail(std::move(problem->message), problem->offset);
        } else {
          row.text[slot] = std::string(f);
        }
      }
    }
  }
  if (row.why.empty() && row.low > row.high)
    row.why = "low " + std::to_string(row.low) + " is above high " + std::to_string(row.high);
  return row;
}

}  // namespace

Result<ImportResult> import_table(std::string_view text, const std::optional<std::vector<Column>>& given_order) {
  ImportResult result;
  std::vector<Column> order = given_order.value_or(default_column_order());
  std::vector<TableRow> rows;
  std::unordered_map<std::string, std::uint32_t> region_ids;
  std::vector<Cell> fields;
  bool first = true;
  std::uint64_t usable_rows = 0;

  auto problem = [&](std::uint64_t number, std::string message, std::uint64_t column = 0) {
    result.problems.push_back(Failure{.message = std::move(message), .line = number, .column = column});
  };

  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::uint64_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (trim(line).empty()) continue;

    if (first) result.delimiter = line.find('\t') != std::string_view::npos ? '\t' : ',';
    bool split_ok = true;
    if (result.delimiter == '\t') {
      split_tsv(line, fields);
    } else {
      split_ok = split_csv(line, fields);
    }

    if (first) {
      first = false;
      if (split_ok && names_columns(fields)) {
        result.header = true;
        if (!given_order) {
          std::vector<Column> named;
          for (const Cell& f : fields) named.push_back(column_named(trim(f.text)).value_or(Column::kIgnored));
          if (std::string missing = missing_columns(named); !missing.empty())
            return Failure{.message = "the header on line " + std::to_string(number) + " must name " + missing +
                                      " (or give the order with --columns)"};
          order = named;
        }
        continue;
      }
    }

    ++result.rows;
    if (!split_ok) {
      problem(number, "unterminated or misplaced double quote");
      continue;
    }
    if (fields.size() != order.size()) {
      problem(number, "expected " + std::to_string(order.size()) + " columns, found " +
                          std::to_string(fields.size()));
      continue;
    }
    ParsedRow row = parse_row(line, fields, order);
    if (!row.why.empty()) {
      problem(number, row.why, row.column);
      continue;
    }
    NameChanges renamed;
    write_in_default_names(row.text, renamed);
    if (std::optional<std::string> why = written_text_problem(row.text)) {
      problem(number, std::move(*why));
      continue;
    }
    add_name_changes(result.renamed, renamed);
    ++usable_rows;
    std::string region = region_text(row.text[0], row.text[1], row.text[2], row.text[3]);
    auto [it, inserted] = region_ids.try_emplace(std::move(region), static_cast<std::uint32_t>(result.regions.size()));
    if (inserted) result.regions.push_back(it->first);
    rows.push_back(TableRow{row.low, row.high, it->second, number});
  }

  // In line order the first row to give a prefix holds it. A later row that
  // gives a held prefix other fields is left out whole, and holds nothing.
  Claims claims;
  std::uint64_t conflicting = 0;
  for (const TableRow& row : rows) {
    if (std::optional<Claims::Conflict> c = claims.claim(row)) {
      ++conflicting;
      problem(row.line, "prefix " + std::to_string(c->prefix) + " was already given on line " +
                            std::to_string(c->line) + " with other fields");
    }
  }
  result.used = usable_rows - conflicting;
  result.ranges = claims.ranges();
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const Failure& a, const Failure& b) { return a.line < b.line; });
  return result;
}

}  // namespace pevro::tools
