// pevro-lookup: answers phone-number queries from the range data file, one
// output row per query, as the window would answer each of them.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>

#include "block_output.h"
#include "csv_reader.h"
#include "data_search.h"
#include "fd_source.h"
#include "io_failure.h"
#include "batch_lookup.h"
#include "line_input.h"
#include "options.h"
#include "pevro_version.h"
#include "row_answerer.h"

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

// The number's column: a position, or the header's field of that name.
std::optional<std::size_t> column_index(const pevro::cli::Options& options,
                                        const std::vector<std::string_view>& header, std::string& error) {
  if (!options.column_name) return options.column_number - 1;
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] != *options.column_name) continue;
    if (found) {
      error = "stdin:1: the header names column \"" + *options.column_name + "\" twice; give its number";
      return std::nullopt;
    }
    found = i;
  }
  if (!found) error = "stdin:1: the header has no column named \"" + *options.column_name + "\"";
  return found;
}

int run(const pevro::cli::Options& options) {
  using pevro::cli::Format;
  pevro::SearchingDataFileSystem files(pevro::data_search_places(options.data_file));
  const pevro::BatchLookup lookup(files);
  pevro::cli::BlockOutput out(STDOUT_FILENO);
  pevro::cli::BlockOutput diagnostics(STDERR_FILENO);
  // Said once, not per query: the rows' own messages cannot name the file.
  if (!files.found()) {
    diagnostics.buffer() += "pevro-lookup: no data file; looked for:\n";
    for (const std::string& place : files.places_tried()) diagnostics.buffer() += "  " + place + "\n";
  } else if (files.open_failure()) {
    diagnostics.buffer() += "pevro-lookup: cannot open the data file " + *files.found() + ": " +
                            pevro::error_display_text(*files.open_failure()) + "\n";
  } else if (const pevro::IoFailure* failure = lookup.index().tail_failure()) {
    diagnostics.buffer() += "pevro-lookup: the data file " + *files.found() + " cannot be read after record " +
                            std::to_string(lookup.index().record_count()) + " (" + failure->what() +
                            "); numbers that no earlier record covers answer io_error\n";
  }

  const pevro::cli::RowSettings settings{
      .format = options.csv ? Format::kCsv : options.json ? Format::kJson : Format::kTsv,
      .normalize = options.normalize,
      .encoding = pevro::cli::effective_encoding(options),
  };
  pevro::cli::RowAnswerer answerer(lookup, settings);
  const auto row_done = [&] {
    diagnostics.maybe_flush();
    return out.maybe_flush();
  };

  bool writing = true;
  if (!options.numbers.empty()) {
    for (const std::string& number : options.numbers) {
      answerer.answer_line(number, 0, out.buffer(), diagnostics.buffer());
      if (!(writing = row_done())) break;
    }
  } else if (options.csv) {
    pevro::cli::FdSource source(STDIN_FILENO);
    pevro::CsvReader reader(source);
    pevro::CsvRecord record;
    std::size_t column = options.column_number - 1;
    if (options.header && reader.next(record)) {
      const auto& names = answerer.copy_header(record, out.buffer(), diagnostics.buffer());
      std::string error;
      const std::optional<std::size_t> named = column_index(options, names, error);
      if (!named) {
        out.buffer().clear();
        diagnostics.flush();
        write_all(STDERR_FILENO, "pevro-lookup: " + error + "\n");
        return kExitUsage;
      }
      column = *named;
      writing = row_done();
    }
    // The rows' output is written at the same points as row by row.
    while (writing && answerer.answer_csv_rows(reader, column, out.buffer(), diagnostics.buffer(),
                                               pevro::cli::BlockOutput::kFlushAt)) {
      writing = row_done();
    }
  } else {
    pevro::cli::LineInput input(STDIN_FILENO);
    std::string_view lines, line;
    std::size_t line_number = 0;
    while (writing) {
      if (input.next_lines(lines)) {
        // The rows' output is written at the same points as row by row.
        while (writing && !lines.empty()) {
          answerer.answer_lines(lines, line_number, out.buffer(), diagnostics.buffer(),
                                pevro::cli::BlockOutput::kFlushAt);
          writing = row_done();
        }
      } else if (input.next(line)) {
        answerer.answer_line(line, ++line_number, out.buffer(), diagnostics.buffer());
        writing = row_done();
      } else {
        break;
      }
    }
  }
  if (writing) out.flush();
  diagnostics.flush();

  if (out.reader_gone()) return kExitAllAnswered;  // e.g. `| head -1`: the reader has what it wanted
  if (out.error() != 0) {
    write_all(STDERR_FILENO, std::string("pevro-lookup: cannot write output: ") +
                                 std::strerror(out.error()) + "\n");
    return kExitOutputFailed;
  }
  return answerer.any_refused() ? kExitSomeRefused : kExitAllAnswered;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe shows up as EPIPE from write, handled where it happens.
  std::signal(SIGPIPE, SIG_IGN);

  std::string error;
  const auto options = pevro::cli::parse_options(argc, argv, error);
  if (!options) {
    write_all(STDERR_FILENO, "pevro-lookup: " + error + "\n(pevro-lookup --help tells more)\n");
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
