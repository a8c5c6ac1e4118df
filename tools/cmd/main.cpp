// pevro-data: builds, imports, exports, checks and summarises range data files.
// One subcommand a file in cmd/, each with its help; this only dispatches.
#include <algorithm>
#include <csignal>
#include <exception>
#include <new>
#include <string>

#include "cmd/commands.h"
#include "cmd/console.h"
#include "pevro_version.h"
#include "standard_output.h"

namespace {

using namespace pevro::tools;

// "--help" or "-h" anywhere before "--".
bool asks_for_help(const Arguments& args) {
  const auto end = std::find(args.begin(), args.end(), "--");
  return std::find(args.begin(), end, "--help") != end || std::find(args.begin(), end, "-h") != end;
}

int run(int argc, char** argv) {
  if (argc < 2) return usage_error("missing command");
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    print(overview());
    return kExitOk;
  }
  if (name == "--version" || name == "-V") {
    print("pevro-data " + std::string(pevro::kVersion) + "\n");
    return kExitOk;
  }
  const Arguments args(argv + 2, argv + argc);
  const Command* command = command_named(name);
  if (!command) return usage_error("unknown command " + name);
  if (asks_for_help(args)) {
    print(command_help(*command));
    return kExitOk;
  }
  set_running_command(*command);
  // Failures come back as values, and running out of memory is said by
  // the stage it stopped; this is the last word, in the command's status
  // for its own failure.
  try {
    return command->run(args);
  } catch (const std::bad_alloc&) {
    return out_of_memory("pevro-data " + name, command->failed_status);
  } catch (const std::exception& e) {
    print_message(e.what());
    return command->failed_status;
  }
}

}  // namespace

int main(int argc, char** argv) {
  pevro::hold_closed_standard_descriptors();
  // A closed pipe shows up as EPIPE from a write, where the reader's going
  // away ends the run quietly and successfully, as with grep.
  std::signal(SIGPIPE, SIG_IGN);
  // Every write checked: a report cut short by a full disk is a failure,
  // with the command's status for its own failure.
  const Command* command = argc >= 2 ? command_named(argv[1]) : nullptr;
  return finish_output(run(argc, argv), command ? command->failed_status : kExitFailed);
}
