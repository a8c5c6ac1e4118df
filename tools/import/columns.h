// The columns a table given to import may have, by the names a header or
// --columns gives them (English or Chinese).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/failure.h"

namespace pevro::tools {

enum class Column { kPrefix, kProvince, kCity, kAreaCode, kCardType, kIgnored, kLow, kHigh };

// prefix, province, city, area code, card type: a table without a header.
const std::vector<Column>& default_column_order();

// The column a header cell or --columns entry names ("号段", "card_type",
// "_" for a skipped one), in any case; nothing for other names.
std::optional<Column> column_named(std::string_view name);

// How messages name a column ("area code").
const char* column_label(Column c);

// What a column order lacks to be read ("province once, card_type once"), or
// "": the four fields and either prefix or low and high, each exactly once.
std::string missing_columns(const std::vector<Column>& order);

// "prefix,province,city,area_code,card_type" or "low,high,province,...";
// "_" skips a column. Fails on an unknown name or an order that lacks a
// column.
Result<std::vector<Column>> parse_column_order(std::string_view order_text);

}  // namespace pevro::tools
