#include "cmd/commands.h"

#include "cmd/console.h"

namespace pevro::tools {
namespace {

const Command* const kCommands[] = {&kBuildCommand, &kImportCommand, &kMergeCommand, &kDiffCommand,
                                    &kExportCommand, &kCheckCommand,  &kStatsCommand};

}  // namespace

std::span<const Command* const> commands() { return kCommands; }

const Command* command_named(std::string_view name) {
  for (const Command* c : kCommands)
    if (name == c->name) return c;
  return nullptr;
}

std::string overview() {
  std::string text = "usage: ";
  bool first = true;
  for (const Command* c : kCommands) {
    text += (first ? "" : "       ") + std::string(c->synopsis) + "\n";
    first = false;
  }
  text += "       pevro-data --version\n\n";
  for (const Command* c : kCommands) {
    std::string name = c->name;
    text += name + std::string(8 - name.size(), ' ') + c->summary + "\n";
  }
  text += "\n'pevro-data COMMAND --help' tells more about each.\n";
  return text;
}

std::string command_help(const Command& command) {
  return "usage: " + std::string(command.synopsis) + "\n\n" + command.details;
}

int usage_error(const std::string& message) {
  print_message(message);
  print_error(overview());
  return kExitUsage;
}

}  // namespace pevro::tools
