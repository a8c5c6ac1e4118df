// pevro-lookup: answers phone-number queries from the range data file, one
// output line per query, as the window would answer each of them.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>

#include "answer_printer.h"
#include "batch_lookup.h"
#include "block_output.h"
#include "data_search.h"
#include "line_input.h"
#include "options.h"
#include "pevro_version.h"

namespace {

constexpr int kExitAllAnswered = 0;
constexpr int kExitSomeRefused = 1;
constexpr int kExitUsage = 2;
constexpr int kExitOutputFailed = 3;

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to complain to
    done += static_cast<std::size_t>(n);
  }
}

int run(const pevro::cli::Options& options) {
  pevro::SearchingDataFileSystem files(pevro::data_search_places(options.data_file));
  const pevro::BatchLookup lookup(files);
  // Said once, not per query: every query of the run has the same answer.
  bool places_told = false;
  pevro::cli::AnswerPrinter printer(
      options.json ? pevro::cli::Format::kJson : pevro::cli::Format::kTsv, lookup.index());
  pevro::cli::BlockOutput out(STDOUT_FILENO);
  pevro::cli::BlockOutput diagnostics(STDERR_FILENO);
  bool refused = false;

  const auto answer = [&](std::string_view input) {
    const pevro::BatchAnswer a = lookup.answer(input);
    refused |= a.failed() ||
               (a.outcome != pevro::QueryOutcome::kFound && a.outcome != pevro::QueryOutcome::kNotFound);
    if (!a.failed() && a.outcome == pevro::QueryOutcome::kDataFileMissing && !places_told) {
      places_told = true;
      diagnostics.buffer() += "pevro-lookup: no data file; looked for:\n";
      for (const std::string& place : files.places_tried()) diagnostics.buffer() += "  " + place + "\n";
    }
    printer.print(input, a, out.buffer(), diagnostics.buffer());
    diagnostics.maybe_flush();
    return out.maybe_flush();
  };

  bool writing = true;
  if (!options.numbers.empty()) {
    for (const std::string& number : options.numbers) {
      if (!(writing = answer(number))) break;
    }
  } else {
    pevro::cli::LineInput input(STDIN_FILENO);
    std::string_view line;
    while (writing && input.next(line)) writing = answer(line);
  }
  if (writing) out.flush();
  diagnostics.flush();

  if (out.reader_gone()) return kExitAllAnswered;  // e.g. `| head -1`: the reader has what it wanted
  if (out.error() != 0) {
    write_all(STDERR_FILENO, std::string("pevro-lookup: cannot write output: ") +
                                 std::strerror(out.error()) + "\n");
    return kExitOutputFailed;
  }
  return refused ? kExitSomeRefused : kExitAllAnswered;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe shows up as EPIPE from write, handled where it happens.
  std::signal(SIGPIPE, SIG_IGN);

  std::string error;
  const auto options = pevro::cli::parse_options(argc, argv, error);
  if (!options) {
    write_all(STDERR_FILENO, "pevro-lookup: " + error + "\n" + pevro::cli::kUsage);
    return kExitUsage;
  }
  if (options->help) {
    write_all(STDOUT_FILENO, pevro::cli::kUsage);
    return kExitAllAnswered;
  }
  if (options->version) {
    write_all(STDOUT_FILENO, "pevro-lookup " + std::string(pevro::kVersion) + "\n");
    return kExitAllAnswered;
  }
  try {
    return run(*options);
  } catch (const std::exception& e) {
    write_all(STDERR_FILENO, std::string("pevro-lookup: ") + e.what() + "\n");
    return kExitSomeRefused;
  }
}
