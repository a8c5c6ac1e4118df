#include "import/columns.h"

#include <algorithm>
#include <string>

#include "common/text.h"

namespace pevro::tools {
namespace {

long count(const std::vector<Column>& order, Column c) { return std::count(order.begin(), order.end(), c); }

}  // namespace

const std::vector<Column>& default_column_order() {
  static const std::vector<Column> order{Column::kPrefix, Column::kProvince, Column::kCity, Column::kAreaCode,
                                         Column::kCardType};
  return order;
}

std::optional<Column> column_named(std::string_view name) {
  struct Name {
    std::string_view text;
    Column column;
  };
  static constexpr Name kNames[] = {
      {"prefix", Column::kPrefix},        {"号段", Column::kPrefix},
      {"前缀", Column::kPrefix},          {"low", Column::kLow},
      {"起始", Column::kLow},             {"high", Column::kHigh},
      {"结束", Column::kHigh},            {"province", Column::kProvince},
      {"省份", Column::kProvince},        {"city", Column::kCity},
      {"城市", Column::kCity},            {"area_code", Column::kAreaCode},
      {"areacode", Column::kAreaCode},    {"area", Column::kAreaCode},
      {"区号", Column::kAreaCode},        {"card_type", Column::kCardType},
      {"cardtype", Column::kCardType},    {"card", Column::kCardType},
      {"carrier", Column::kCardType},     {"卡型", Column::kCardType},
      {"运营商", Column::kCardType},      {"_", Column::kIgnored},
  };
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const Name& n : kNames)
    if (n.text == lower) return n.column;
  return std::nullopt;
}

const char* column_label(Column c) {
  switch (c) {
    case Column::kPrefix: return "prefix";
    case Column::kLow: return "low";
    case Column::kHigh: return "high";
    case Column::kProvince: return "province";
    case Column::kCity: return "city";
    case Column::kAreaCode: return "area code";
    case Column::kCardType: return "card type";
    case Column::kIgnored: return "ignored column";
  }
  return "";
}

std::string missing_columns(const std::vector<Column>& order) {
  std::string missing;
  auto need = [&](bool ok, const char* what) {
    if (!ok) missing += (missing.empty() ? "" : ", ") + std::string(what);
  };
  const bool ranges = count(order, Column::kLow) > 0 || count(order, Column::kHigh) > 0;
  if (ranges) {
    need(count(order, Column::kLow) == 1, "low once");
    need(count(order, Column::kHigh) == 1, "high once");
    need(count(order, Column::kPrefix) == 0, "no prefix beside low and high");
  } else {
    need(count(order, Column::kPrefix) == 1, "prefix (or low and high) once");
  }
  need(count(order, Column::kProvince) == 1, "province once");
  need(count(order, Column::kCity) == 1, "city once");
  need(count(order, Column::kAreaCode) == 1, "area_code once");
  need(count(order, Column::kCardType) == 1, "card_type once");
  return missing;
}

Result<std::vector<Column>> parse_column_order(std::string_view order_text) {
  std::vector<Column> order;
  for (;;) {
    std::size_t comma = order_text.find(',');
    std::string_view name = trim(order_text.substr(0, comma));
    std::optional<Column> column = column_named(name);
    if (!column)
      return Failure{.message = "unknown column name \"" + std::string(name) +
                                "\" (use prefix, or low and high, and province, city, area_code, card_type, or _)"};
    order.push_back(*column);
    if (comma == std::string_view::npos) break;
    order_text.remove_prefix(comma + 1);
  }
  if (std::string missing = missing_columns(order); !missing.empty())
    return Failure{.message = "the column order must name " + missing};
  return order;
}

}  // namespace pevro::tools
