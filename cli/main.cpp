// pevro-lookup: answers phone-number queries from the range data file, one
// output row per query, as the window would answer each of them.
#include <unistd.h>

#include <csignal>
#include <exception>
#include <string>

#include "batch_run.h"
#include "block_output.h"
#include "exit_status.h"
#include "options.h"
#include "pevro_version.h"
#include "standard_output.h"

namespace {

using namespace pevro::cli;

// --help and --version: written and checked as the rows are.
int print_text(const std::string& text) {
  FdSink sink(STDOUT_FILENO, "standard output");
  BlockOutput out(sink);
  out.buffer() = text;
  out.flush();
  if (out.failure().empty()) return kExitAllAnswered;
  say("pevro-lookup: " + out.failure() + "\n");
  return kExitOutputFailed;
}

int run(int argc, char** argv) {
  std::string error;
  const auto options = parse_options(argc, argv, error);
  if (!options) {
    say("pevro-lookup: " + error + "\n(pevro-lookup --help tells more)\n");
    return kExitUsage;
  }
  if (options->help) return print_text(kUsage);
  if (options->version) return print_text("pevro-lookup " + std::string(pevro::kVersion) + "\n");
  try {
    return run_batch(*options);
  } catch (const std::exception& e) {
    say(std::string("pevro-lookup: ") + e.what() + "\n");
    return kExitSomeRefused;
  }
}

}  // namespace

int main(int argc, char** argv) {
  pevro::hold_closed_standard_descriptors();
  // A closed pipe shows up as EPIPE from write, handled where it happens.
  std::signal(SIGPIPE, SIG_IGN);
  const int status = run(argc, argv);
  // Every path ends here: standard output flushed and closed, a failure said.
  return pevro::finish_standard_output("pevro-lookup", status, kExitOutputFailed);
}
