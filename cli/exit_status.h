// pevro-lookup's exit statuses, as --help lists them.
#pragma once

namespace pevro::cli {

inline constexpr int kExitAllAnswered = 0;
inline constexpr int kExitSomeRefused = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitOutputFailed = 3;
inline constexpr int kExitNoData = 4;

}  // namespace pevro::cli
