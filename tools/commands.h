// The subcommands of pevro-data, one file each. Each takes the arguments
// after its name and returns the exit status.
#pragma once

#include <string>
#include <vector>

namespace pevro::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

using Arguments = std::vector<std::string>;

int run_build(const Arguments& args);
int run_import(const Arguments& args);
int run_check(const Arguments& args);
int run_stats(const Arguments& args);
int run_export(const Arguments& args);

}  // namespace pevro::tools
