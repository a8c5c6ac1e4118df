// The number's column named by a header: "--column Phone" finds " phone "
// too, since spreadsheets and hand-made headers pad and capitalise names as
// they please. A name that is not there is refused with the header's names,
// and with a word on the delimiter when the header looks split by another.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pevro::cli {

// The column (from 0) whose name is `name`, ignoring spaces around either
// and ASCII letter case; nothing, and `error` filled, when none or two are.
std::optional<std::size_t> find_named_column(const std::vector<std::string_view>& header, std::string_view name,
                                             char delimiter, std::string& error);

// Whether one of `fields` is `name`, matched as above: for the hint that a
// header stands lower down.
bool holds_name(const std::vector<std::string_view>& fields, std::string_view name);

}  // namespace pevro::cli
