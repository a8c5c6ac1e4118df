// pevro-data: builds, imports, exports, checks and summarises range data files.
#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "command_help.h"
#include "command_support.h"
#include "commands.h"
#include "pevro_version.h"

namespace {

using namespace pevro::tools;

// "--help" or "-h" anywhere before "--".
bool asks_for_help(const Arguments& args) {
  const auto end = std::find(args.begin(), args.end(), "--");
  return std::find(args.begin(), end, "--help") != end || std::find(args.begin(), end, "-h") != end;
}

int dispatch(const std::string& command, const Arguments& args) {
  if (command == "build") return run_build(args);
  if (command == "import") return run_import(args);
  if (command == "export") return run_export(args);
  if (command == "check") return run_check(args);
  if (command == "stats") return run_stats(args);
  return usage_error("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage_error("missing command");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return kExitOk;
  }
  if (command == "--version" || command == "-V") {
    std::cout << "pevro-data " << pevro::kVersion << "\n";
    return kExitOk;
  }
  const Arguments args(argv + 2, argv + argc);
  if (asks_for_help(args)) {
    if (std::optional<std::string> help = command_help(command)) {
      std::cout << *help;
      return kExitOk;
    }
  }
  try {
    return dispatch(command, args);
  } catch (const std::exception& e) {
    std::cerr << "pevro-data: " << e.what() << "\n";
    return kExitFailed;
  }
}
