// What pevro-data --help and COMMAND --help print: the overview of all
// subcommands, and the full help of one.
#pragma once

#include <optional>
#include <string>

namespace pevro::tools {

extern const std::string kUsage;
std::optional<std::string> command_help(const std::string& command);

}  // namespace pevro::tools
