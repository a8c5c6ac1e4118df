// Fixture texts are written in UTF-8 source; data files hold GBK.
#pragma once

#include <string>
#include <string_view>

namespace pevro::testing {

// GBK bytes for a UTF-8 literal; throws when the text has no GBK form.
std::string gbk(std::string_view utf8);

}  // namespace pevro::testing
