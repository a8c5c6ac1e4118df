// A subcommand of pevro-data: its name, its help and its run, kept together
// in the subcommand's own file (build.cpp, import.cpp, ...).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace pevro::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The arguments after the subcommand's name.
using Arguments = std::vector<std::string>;

struct Command {
  const char* name;
  const char* synopsis;  // "pevro-data build [-o FILE] ...", for both helps
  const char* summary;   // its lines in the overview of all subcommands
  const char* details;   // the rest of SUBCOMMAND --help
  int (*run)(const Arguments& args);  // returns the exit status
  // The status of a run that failed in itself (out of memory, standard
  // output not written): for diff and check 2, never the status of what
  // they found (1: the sets differ, the file has findings).
  int failed_status = kExitFailed;
};

// Prints "pevro-data: MESSAGE" and the usage of the subcommand being run
// (of all, before one runs) to standard error; returns the usage exit
// status. (In commands.cpp, beside the overview.)
int usage_error(const std::string& message);

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace pevro::tools
