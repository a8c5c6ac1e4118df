// Province names as people write them: "北京市", "广西壮族自治区" and
// "广西" are one province. The default set writes the short form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pevro::tools {

// The short form of a province-level name written with its suffix
// ("北京市" -> "北京"), or nothing when `name` is already short or is not a
// province-level name on its own.
std::optional<std::string> province_short_form(std::string_view name);

}  // namespace pevro::tools
