// The subcommands of pevro-data, in the order the overview lists them, and
// the two helps: the overview of all (pevro-data --help) and one
// subcommand's (SUBCOMMAND --help).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cmd/command.h"

namespace pevro::tools {

extern const Command kBuildCommand;
extern const Command kImportCommand;
extern const Command kExportCommand;
extern const Command kCheckCommand;
extern const Command kStatsCommand;
extern const Command kMergeCommand;
extern const Command kDiffCommand;

std::span<const Command* const> commands();
const Command* command_named(std::string_view name);

std::string overview();
std::string command_help(const Command& command);

// The subcommand being run, whose usage a usage error shows.
void set_running_command(const Command& command);

}  // namespace pevro::tools
