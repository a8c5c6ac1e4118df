// pevro-data: builds, imports, checks and summarises range data files.
#include <exception>
#include <iostream>
#include <string>

#include "command_support.h"
#include "commands.h"

int main(int argc, char** argv) {
  using namespace pevro::tools;
  if (argc < 2) return usage_error("missing command");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return kExitOk;
  }
  const Arguments args(argv + 2, argv + argc);
  try {
    if (command == "build") return run_build(args);
    if (command == "import") return run_import(args);
    if (command == "check") return run_check(args);
    if (command == "stats") return run_stats(args);
  } catch (const std::exception& e) {
    std::cerr << "pevro-data: " << e.what() << "\n";
    return kExitFailed;
  }
  return usage_error("unknown command " + command);
}
