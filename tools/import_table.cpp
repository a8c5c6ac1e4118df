#include "import_table.h"

#include <algorithm>
#include <unordered_map>

#include "gbk_text.h"
#include "text_util.h"

namespace pevro::tools {
namespace {

const std::vector<Column> kDefaultOrder{Column::kPrefix, Column::kProvince, Column::kCity,
                                        Column::kAreaCode, Column::kCardType};

std::optional<Column> column_named(std::string_view name) {
  struct Name {
    std::string_view text;
    Column column;
  };
  static constexpr Name kNames[] = {
      {"prefix", Column::kPrefix},        {"号段", Column::kPrefix},
      {"province", Column::kProvince},    {"省份", Column::kProvince},
      {"city", Column::kCity},            {"城市", Column::kCity},
      {"area_code", Column::kAreaCode},   {"areacode", Column::kAreaCode},
      {"area", Column::kAreaCode},        {"区号", Column::kAreaCode},
      {"card_type", Column::kCardType},   {"cardtype", Column::kCardType},
      {"card", Column::kCardType},        {"carrier", Column::kCardType},
      {"卡型", Column::kCardType},        {"运营商", Column::kCardType},
      {"_", Column::kIgnored},
  };
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const Name& n : kNames)
    if (n.text == lower) return n.column;
  return std::nullopt;
}

bool complete(const std::vector<Column>& order) {
  for (Column c : kDefaultOrder)
    if (std::count(order.begin(), order.end(), c) != 1) return false;
  return true;
}

// One CSV line: fields split at commas, a field in double quotes may hold
// commas and "" for a quote. Fields spanning lines are not supported.
bool split_csv(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  std::string field;
  std::size_t i = 0;
  for (;;) {
    field.clear();
    while (i < line.size() && line[i] == ' ') ++i;
    if (i < line.size() && line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) return false;  // unterminated quote
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      while (i < line.size() && line[i] == ' ') ++i;
      if (i < line.size() && line[i] != ',') return false;
    } else {
      while (i < line.size() && line[i] != ',') field += line[i++];
    }
    fields.push_back(field);
    if (i >= line.size()) return true;
    ++i;  // the comma
  }
}

void split_tsv(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  for (;;) {
    std::size_t tab = line.find('\t');
    fields.emplace_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return;
    line.remove_prefix(tab + 1);
  }
}

const char* column_label(Column c) {
  switch (c) {
    case Column::kPrefix: return "prefix";
    case Column::kProvince: return "province";
    case Column::kCity: return "city";
    case Column::kAreaCode: return "area code";
    case Column::kCardType: return "card type";
    case Column::kIgnored: return "ignored column";
  }
  return "";
}

struct Row {
  std::int32_t prefix;
  std::uint32_t region;
  std::uint64_t line;
};

}  // namespace

std::optional<std::vector<Column>> parse_column_order(std::string_view order_text, std::string& error) {
  std::vector<Column> order;
  for (;;) {
    std::size_t comma = order_text.find(',');
    std::string_view name = trim(order_text.substr(0, comma));
    std::optional<Column> column = column_named(name);
    if (!column) {
      error = "unknown column name \"" + std::string(name) +
              "\" (use prefix, province, city, area_code, card_type or _)";
      return std::nullopt;
    }
    order.push_back(*column);
    if (comma == std::string_view::npos) break;
    order_text.remove_prefix(comma + 1);
  }
  if (!complete(order)) {
    error = "the column order must name prefix, province, city, area_code and card_type once each";
    return std::nullopt;
  }
  return order;
}

ImportResult import_table(std::istream& in, const std::optional<std::vector<Column>>& given_order) {
  ImportResult result;
  std::vector<Column> order = given_order.value_or(kDefaultOrder);
  std::vector<Row> rows;
  std::unordered_map<std::string, std::uint32_t> region_ids;
  std::vector<std::string> fields;
  std::string line;
  std::string gbk;
  bool first = true;

  auto problem = [&](std::uint64_t number, std::string message) {
    result.problems.push_back(ImportProblem{number, std::move(message)});
  };

  for (std::uint64_t number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view text = line;
    if (number == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (trim(text).empty()) continue;

    if (first) result.delimiter = text.find('\t') != std::string_view::npos ? '\t' : ',';
    bool split_ok = true;
    if (result.delimiter == '\t') {
      split_tsv(text, fields);
    } else {
      split_ok = split_csv(text, fields);
    }

    if (first) {
      first = false;
      // A header is a first row whose prefix column is not a number.
      auto prefix_at = std::find(order.begin(), order.end(), Column::kPrefix) - order.begin();
      bool numeric = split_ok && static_cast<std::size_t>(prefix_at) < fields.size() &&
                     all_digits(trim(fields[prefix_at]));
      if (!numeric && split_ok) {
        result.header = true;
        if (!given_order) {
          std::vector<Column> named;
          for (const std::string& f : fields) {
            std::optional<Column> c = column_named(trim(f));
            named.push_back(c.value_or(Column::kIgnored));
          }
          if (complete(named)) order = named;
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

    std::int32_t prefix = 0;
    std::array<std::string_view, 5> value{};
    std::string why;
    for (std::size_t i = 0; i < order.size() && why.empty(); ++i) {
      std::string_view f = trim(fields[i]);
      switch (order[i]) {
        case Column::kIgnored:
          break;
        case Column::kPrefix:
          if (f.size() != 7 || !all_digits(f) || f[0] == '0') {
            why = "prefix \"" + std::string(f) + "\" is not 7 digits starting with 1 to 9";
          } else {
            prefix = std::stoi(std::string(f));
          }
          break;
        default:
          if (!pevro::is_valid_utf8(f)) {
            why = std::string(column_label(order[i])) + " is not valid UTF-8";
          } else if (f.empty()) {
            why = std::string(column_label(order[i])) + " is empty";
          } else if (!is_plain_field(f)) {
            why = std::string(column_label(order[i])) + " \"" + std::string(f) +
                  "\" holds a space or control character";
          } else if (!pevro::utf8_to_gbk(f, gbk)) {
            why = std::string(column_label(order[i])) + " \"" + std::string(f) +
                  "\" has a character that GBK cannot encode";
          } else {
            value[static_cast<std::size_t>(order[i])] = f;
          }
      }
    }
    if (!why.empty()) {
      problem(number, why);
      continue;
    }
    std::string region = region_text(value[1], value[2], value[3], value[4]);
    auto [it, inserted] = region_ids.try_emplace(std::move(region), static_cast<std::uint32_t>(result.regions.size()));
    if (inserted) result.regions.push_back(it->first);
    rows.push_back(Row{prefix, it->second, number});
  }

  // Sorting by prefix, then line, puts a repeated prefix right behind its
  // first occurrence, which is the one that counts.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : a.line < b.line;
  });
  std::vector<PrefixRegion> unique;
  unique.reserve(rows.size());
  std::uint64_t first_line = 0;
  for (const Row& row : rows) {
    if (!unique.empty() && unique.back().prefix == row.prefix) {
      if (unique.back().region != row.region)
        problem(row.line, "prefix " + std::to_string(row.prefix) + " was already given on line " +
                              std::to_string(first_line) + " with other fields");
      else
        ++result.used;
      continue;
    }
    unique.push_back(PrefixRegion{row.prefix, row.region});
    first_line = row.line;
    ++result.used;
  }
  result.ranges = merge_ranges(unique);
  std::sort(result.problems.begin(), result.problems.end(),
            [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
  return result;
}

}  // namespace pevro::tools
