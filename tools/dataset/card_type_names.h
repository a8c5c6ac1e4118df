// Card types as people write them: "移动" and "中国移动" are one operator,
// "移动虚拟" and "中国移动虚拟运营商" one kind of card. The default set writes
// the full names (those of the segment table), so a data file that mixes
// the two forms does not count and search one operator as two.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pevro::tools {

// The full name of a card type written in a common short form ("联通" ->
// "中国联通", "电信虚拟" -> "中国电信虚拟运营商"), or nothing when `name` is
// already full or is not one of those forms.
std::optional<std::string> card_type_full_form(std::string_view name);

}  // namespace pevro::tools
