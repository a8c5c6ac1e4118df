#include "import/table_reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "common/text.h"
#include "csv_reader.h"
#include "import/prefix_claims.h"
#include "import/text_fields.h"
#include "io_failure.h"

namespace pevro::tools {
namespace {

// A header names columns: at least two of its cells are column names, which
// no row of prefixes and places does.
bool names_columns(const CsvRecord& record) {
  int named = 0;
  for (const std::string_view cell : record.fields) {
    std::optional<Column> column = column_named(trim(cell));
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
  CsvPosition at;                   // where the fault lies; a line of 0 for the record's
};

ParsedRow parse_row(const CsvRecord& record, const std::vector<Column>& order) {
  ParsedRow row;
  for (std::size_t i = 0; i < order.size() && row.why.empty(); ++i) {
    // Spaces around a bare field are padding; inside quotes they are text.
    const std::string_view f = record.quoted(i) ? record.fields[i] : trim(record.fields[i]);
    const auto fail = [&](std::string why, std::size_t offset_in_field = 0) {
      row.why = std::move(why);
      row.at = record.position(i, static_cast<std::size_t>(f.data() - record.fields[i].data()) + offset_in_field);
    };
    const Column c = order[i];
    switch (c) {
      case Column::kIgnored:
        break;
      case Column::kPrefix:
      case Column::kLow:
      case Column::kHigh: {
        if (!is_prefix(f)) {
          std::string why = std::string(column_label(c)) + " " + quoted_excerpt(f) +
                            " is not 7 digits starting with 1 to 9";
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

// The rows after the header, each used or left out as it comes: in line
// order the first row to give a prefix holds it, and a later row that gives
// a held prefix other fields is left out whole, holding nothing.
class RowTaker {
 public:
  explicit RowTaker(ImportResult& result) : result_(result) {}

  void take(const CsvRecord& record, const std::vector<Column>& order) {
    ++result_.rows;
    if (record.fields.size() != order.size()) {
      leave_out(record.line, "expected " + std::to_string(order.size()) + " columns, found " +
                                 std::to_string(record.fields.size()));
      return;
    }
    ParsedRow row = parse_row(record, order);
    if (!row.why.empty()) {
      if (row.at.line == 0) row.at.line = record.line;
      leave_out(row.at.line, std::move(row.why), row.at.column);
      return;
    }
    NameChanges renamed;
    write_in_default_names(row.text, renamed);
    if (std::optional<std::string> why = written_text_problem(row.text)) {
      leave_out(record.line, std::move(*why));
      return;
    }
    std::string region = region_text(row.text[0], row.text[1], row.text[2], row.text[3]);
    // A region not seen before differs from every one that holds a prefix,
    // and is only kept once a row of it is used.
    const auto known = region_ids_.find(region);
    const auto id = known != region_ids_.end() ? known->second : static_cast<std::uint32_t>(result_.regions.size());
    if (std::optional<Claims::Conflict> c = claims_.claim(TableRow{row.low, row.high, id, record.line})) {
      leave_out(record.line, "prefix " + std::to_string(c->prefix) + " was already given on line " +
                                 std::to_string(c->line) + " with other fields");
      return;
    }
    if (known == region_ids_.end()) {
      region_ids_.emplace(region, id);
      result_.regions.push_back(std::move(region));
    }
    ++result_.used;
    add_name_changes(result_.renamed, renamed);
  }

  void leave_out(std::uint64_t line, std::string message, std::uint64_t column = 0) {
    result_.leave_out(Failure{.message = std::move(message), .line = line, .column = column});
  }

  std::vector<RangeLine> ranges() const { return claims_.ranges(); }

 private:
  ImportResult& result_;
  Claims claims_;
  std::unordered_map<std::string, std::uint32_t> region_ids_;
};

}  // namespace

Result<ImportResult> import_table(ByteSource& utf8, char delimiter, const std::optional<std::vector<Column>>& given_order,
                                  const TableReading& reading) {
  ImportResult result;
  result.delimiter = delimiter;
  std::vector<Column> order = given_order.value_or(default_column_order());
  try {
    const CsvDialect dialect{.delimiter = delimiter, .quotes = delimiter != '\t', .spaces_around_quotes = true};
    CsvReader reader(utf8, reading.block_bytes, dialect, reading.max_row_bytes);
    RowTaker taker(result);
    CsvRecord record;
    bool first = true;
    while (reader.next(record)) {
      if (record.problem.empty() && trim(record.text).empty()) continue;  // a blank line
      if (first) {
        first = false;
        if (record.problem.empty() && names_columns(record)) {
          result.header = true;
          if (!given_order) {
            std::vector<Column> named;
            for (const std::string_view cell : record.fields)
              named.push_back(column_named(trim(cell)).value_or(Column::kIgnored));
            if (std::string missing = missing_columns(named); !missing.empty())
              return Failure{.message = "the header on line " + std::to_string(record.line) + " must name " +
                                        missing + " (or give the order with --columns)"};
            order = std::move(named);
          }
          continue;
        }
      }
      if (!record.problem.empty()) {
        ++result.rows;
        taker.leave_out(record.line, std::string(record.problem));
        // A stray quote costs its own line only: the lines it swallowed are
        // read again as rows of their own.
        reader.reread_after_first_line(record);
        continue;
      }
      taker.take(record, order);
    }
    result.ranges = taker.ranges();
  } catch (const IoFailure& failure) {
    return read_failure(failure);
  }
  return result;
}

}  // namespace pevro::tools
