// Runs one of the built programs through the shell and collects its exit
// status and output (stderr apart, in `err`).
#pragma once

#include <string>

#include "child_process.h"

namespace pevro::tools::testing {

using Run = pevro::testing::ChildRun;

inline Run run(const std::string& command) { return pevro::testing::run_shell(command); }

inline std::string quote(const std::string& s) { return pevro::testing::shell_quote(s); }

}  // namespace pevro::tools::testing
