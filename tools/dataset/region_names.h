// Turns the place descriptions of the phone-number library ("广东省深圳市",
// "内蒙古自治区呼和浩特市", "新疆伊犁哈萨克自治州") into the short province and
// city names people write in a data file ("广东 深圳", "内蒙古 呼和浩特").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pevro::tools {

struct ShortRegion {
  std::string province;
  std::string city;  // empty when the description stops at the province
  friend bool operator==(const ShortRegion&, const ShortRegion&) = default;
};

// The description must begin with a province-level name; anything else
// (the bare country name, an empty text) gives nothing. For the four
// municipalities the city is the municipality itself.
std::optional<ShortRegion> shorten_region(std::string_view description);

// The short form of a prefecture-level name on its own: "深圳市" -> "深圳",
// "大理白族自治州" -> "大理", "吐鲁番地区" -> "吐鲁番"; leagues keep "盟".
std::string shorten_city(std::string_view name);

}  // namespace pevro::tools
