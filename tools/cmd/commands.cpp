#include "cmd/commands.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "cmd/console.h"

namespace pevro::tools {
namespace {

// What every command shares: files, limits, exit status.
constexpr std::string_view kCommonText =
    "import, merge, diff and export read their inputs as a stream: a file, \"-\"\n"
    "for standard input, or a FIFO (a folder or device is refused by what it\n"
    "is, on standard input too); check and stats read a regular file. -o - is\n"
    "standard output; -o FILE replaces a regular file whole or not at all,\n"
    "keeping its mode, replaces the file a symbolic link names, writes into a\n"
    "device or FIFO, and into /dev/stdout or /dev/fd/N where the shell opened\n"
    "it, and refuses a folder before any work. No output may be an input\n"
    "(standard input included) or another output, by any name: refused before\n"
    "any work, naming both; merge's -o may name a data file among its sources\n"
    "that it replaces whole.\n"
    "\n"
    "Exit status: 0 done, 1 failed (nothing written; for check, findings), 2 a\n"
    "command line that cannot be used (for check and stats, also a data file\n"
    "that cannot be opened; for diff and check, also a failure of their own, so\n"
    "that 1 always means what they found). Output that cannot be written (a\n"
    "full disk, a closed standard output) or memory that runs out fails with\n"
    "the reason. A reader that goes away (| head -1) is no failure: the output\n"
    "stops quietly, and the status is what the command found (0, or for check\n"
    "its findings).\n";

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
  // help2man makes the usage lines the manual page's synopsis, and the
  // indented command table a list.
  std::string text;
  for (const Command* c : kCommands) text += (text.empty() ? "Usage: " : "  or:  ") + std::string(c->synopsis) + "\n";
  text += "  or:  pevro-data --version\n\nCommands:\n";
  constexpr std::size_t kSummaryColumn = 10;
  for (const Command* c : kCommands) {
    const std::string name = c->name;
    text += "  " + name + std::string(kSummaryColumn - 2 - std::min(name.size(), kSummaryColumn - 3), ' ');
    // A summary's later lines line up under its first.
    std::string_view summary = c->summary;
    for (std::size_t lf; (lf = summary.find('\n')) != std::string_view::npos;) {
      text.append(summary.substr(0, lf)).append("\n").append(kSummaryColumn, ' ');
      summary.remove_prefix(lf + 1);
      while (summary.starts_with(' ')) summary.remove_prefix(1);
    }
    text.append(summary).append("\n");
  }
  text += "\n" + std::string(kCommonText) + "\n'pevro-data COMMAND --help' tells more about each.\n";
  return text;
}

std::string command_help(const Command& command) {
  return "Usage: " + std::string(command.synopsis) + "\n\n" + command.details;
}

int output_failed(const Failure& failure, std::string_view after) {
  // The toolkit's I/O codes keep an errno outside their table as it is.
  if (failure.code == EPIPE) return kExitOk;
  std::string message = describe(failure);
  // "Disk full; nothing written", not "Disk full.; nothing written".
  if (!after.empty() && message.ends_with('.')) message.pop_back();
  print_message(message + std::string(after));
  return kExitFailed;
}

namespace {
const Command* running = nullptr;
}  // namespace

void set_running_command(const Command& command) { running = &command; }

int files_clash(const std::string& message) {
  print_message(message);
  return kExitUsage;
}

int usage_error(const std::string& message) {
  print_message(message);
  // Within a subcommand, its own usage: the overview of all would bury the
  // message under lines about the others.
  if (running) {
    print_error("Usage: " + std::string(running->synopsis) + "\n'pevro-data " + running->name +
                " --help' tells more.\n");
  } else {
    print_error(overview());
  }
  return kExitUsage;
}

}  // namespace pevro::tools
