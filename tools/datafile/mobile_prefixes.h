// The keys that are prefixes of mobile numbers: the 7-digit prefixes of
// segments 130 to 199, where every mobile number's first seven digits fall
// (MIIT's numbering plan gives mobile numbers the leading digit 1 and a
// second digit of 3 to 9).
#pragma once

#include <cstdint>

namespace pevro::tools {

inline constexpr std::int32_t kFirstMobilePrefix = 1300000;
inline constexpr std::int32_t kLastMobilePrefix = 1999999;

}  // namespace pevro::tools
