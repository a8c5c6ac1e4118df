#include "batch_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch_input.h"
#include "indexed_lookup.h"
#include "block_output.h"
#include "csv_reader.h"
#include "data_notes.h"
#include "data_search.h"
#include "fd_source.h"
#include "exit_status.h"
#include "header_column.h"
#include "io_failure.h"
#include "line_input.h"
#include "message_cap.h"
#include "output_format.h"
#include "run_counts.h"
#include "number_normalizer.h"
#include "output_file.h"
#include "parallel_rows.h"
#include "row_answerer.h"
#include "row_blocks.h"
#include "run_summary.h"
#include "system_error_text.h"
#include "xlsx_sink.h"

namespace pevro::cli {
namespace {

// Straight to standard error, for the lines said before or after the rows.
void say(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to complain to
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A NUMBER that no reading takes for a number but that names an existing
// file: the user meant to read the file.
std::optional<std::string> file_given_as_number(const Options& options) {
  for (const std::string& word : options.numbers) {
    const bool number = reads_written_numbers(options) ? normalize_written_number(word).ok
                                                       : read_typed_number(word).accepted;
    struct stat st;
    if (!number && ::stat(word.c_str(), &st) == 0) return word;
  }
  return std::nullopt;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string temp_folder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// Where a workbook is made when its output is not a file to replace (a
// pipe, a device, standard output): an unnamed file in the temporary
// folder, copied out once whole.
class WorkbookScratch {
 public:
  explicit WorkbookScratch(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      // No unnamed files here: a named one, unlinked at once.
      std::string name = folder + "/pevro-lookup.xlsx.XXXXXX";
      fd_ = ::mkstemp(name.data());
      if (fd_ < 0) throw OutputFailure("cannot make a temporary file in " + folder + ": " + system_error_text(errno), errno);
      ::unlink(name.c_str());
    }
  }
  ~WorkbookScratch() { ::close(fd_); }
  WorkbookScratch(const WorkbookScratch&) = delete;
  WorkbookScratch& operator=(const WorkbookScratch&) = delete;

  int fd() const { return fd_; }

  // Copies the workbook to `out`, a block at a time.
  void copy_to(BlockOutput& out) const {
    // A workbook cut short must not pass for a whole one: failures throw.
    if (::lseek(fd_, 0, SEEK_SET) != 0) throw IoFailure::from_errno(errno);
    FdSource scratch(fd_, FdSource::Ownership::kBorrowed);
    char block[1 << 16];
    while (const std::size_t n = scratch.read(block, sizeof block)) {
      out.buffer().append(block, n);
      if (!out.maybe_flush()) return;
    }
  }

 private:
  int fd_ = -1;
};

// The number's column in a table with a header, checked against it; the
// error is the message for a usage error.
// Fewer rows than this say little about a column.
constexpr std::uint64_t kFewestRowsForTheHint = 20;

// When nine in ten of the input's first rows hold no number in the column
// asked for, the column is likely the wrong one: one line says so, naming
// a column where most of those rows do hold one. Empty otherwise.
std::string numberless_column_hint(const RunCounts& counts, bool table, std::size_t column,
                                   const std::vector<std::string>& names) {
  if (counts.surveyed_rows < kFewestRowsForTheHint || counts.surveyed_refused * 10 < counts.surveyed_rows * 9) {
    return {};
  }
  const auto named = [&](std::size_t f) {
    std::string text = "column " + std::to_string(f + 1);
    if (f < names.size()) {
      text += " (\"";
      append_tsv_escaped(text, names[f]);
      text += "\")";
    }
    return text;
  };
  std::string hint = "pevro-lookup: " + std::to_string(counts.surveyed_refused) + " of the first " +
                     std::to_string(counts.surveyed_rows) + (table ? " rows hold no number in " + named(column)
                                                                   : " lines hold no number");
  if (!table) return hint + "\n";
  std::size_t best = column;
  for (std::size_t f = 0; f < counts.numbers_elsewhere.size(); ++f) {
    if (counts.numbers_elsewhere[f] * 2 >= counts.surveyed_refused &&
        (best == column || counts.numbers_elsewhere[f] > counts.numbers_elsewhere[best])) {
      best = f;
    }
  }
  if (best == column) return hint + "; no other column looks like phone numbers either\n";
  return hint + "; " + named(best) + " looks like phone numbers: --column " + std::to_string(best + 1) + "\n";
}

// How far below a header without the column asked for a row holding it is
// looked for.
constexpr std::size_t kRowsLookedAtForTheHeader = 10;

std::optional<std::size_t> header_column(const Options& options, const std::vector<std::string_view>& header,
                                         char delimiter, std::string& error) {
  if (options.column_name) return find_named_column(header, *options.column_name, delimiter, error);
  if (options.column_number > header.size()) {
    error = "--column " + std::to_string(options.column_number) + " is past the header's " +
            std::to_string(header.size()) + (header.size() == 1 ? " column" : " columns");
    return std::nullopt;
  }
  return options.column_number - 1;
}

class Run {
 public:
  explicit Run(const Options& options)
      : options_(options),
        files_(data_search_places(options.data_file, "--data")),
        cap_(options.quiet ? 0 : MessageCap::kRowLines) {}
  int operator()();

 private:
  // Everything that can stop the run before a row is read or an output is
  // touched: a file given as a number, an output that is an input or
  // another output, an output that cannot be opened, an input that cannot
  // be read. Opens the outputs and the input; returns the status to stop
  // with, or nothing.
  std::optional<int> check_files_before_the_run();
  // The rows, from the arguments or the input; false when the run stops
  // with a usage error (status_ set).
  bool answer_rows(RowAnswerer& answerer, BatchInput* input, char delimiter);
  bool answer_table(RowAnswerer& answerer, BatchInput& input, char delimiter);
  // Writes out what is due after a row, its lines through the cap.
  bool row_done(const RowAnswerer& answerer) {
    const bool too_long = answerer.counts().too_long_rows != too_long_said_;
    too_long_said_ = answerer.counts().too_long_rows;
    take_row_lines();
    return write_after_row(*out_, diagnostics_, too_long);
  }
  void take_row_lines() {
    cap_.pass(row_lines_, diagnostics_.buffer());
    row_lines_.clear();
  }
  // The input's writer paused: every row answered so far is written out.
  void input_paused() {
    if (parallel_) {
      parallel_->input_paused();
    } else if (out_) {
      diagnostics_.flush();
      out_->flush();
    }
  }
  // The workbook finished, the outputs written whole, then put in place;
  // false (the message said) when an output failed. Without
  // `replace_files`, a regular file is left as it was: only what is
  // written into (standard output, a pipe, a device) is finished.
  bool finish_outputs(XlsxSink* workbook, const RunSummaryInput& summary, bool replace_files);
  std::string encoding_name(const RowAnswerer& answerer, const BatchInput* input) const {
    return input ? input->encoding_name(answerer.encoding()) : "arguments";
  }

  const Options& options_;
  SearchingDataFileSystem files_;
  std::optional<OutputFile> output_file_;
  std::optional<OutputFile> summary_file_;
  std::unique_ptr<BatchInput> input_;
  std::unique_ptr<WorkbookScratch> scratch_;
  FdSink err_sink_{STDERR_FILENO, "standard error"};
  BlockOutput diagnostics_{err_sink_};
  // The rows' own lines for standard error, written through the cap.
  MessageCap cap_;
  std::string row_lines_;
  // The number's column in a table, and the header's names.
  std::size_t column_ = 0;
  std::vector<std::string> header_names_;
  std::unique_ptr<BlockSink> file_sink_;
  std::unique_ptr<BlockSink> sink_;
  std::unique_ptr<BlockOutput> out_;
  ParallelRows* parallel_ = nullptr;
  int status_ = kExitAllAnswered;
  std::uint64_t too_long_said_ = 0;
  const IndexedLookup* lookup_ = nullptr;
  RowSettings settings_;
  unsigned threads_ = 1;
  BlockSize block_size_;
};

std::optional<int> Run::check_files_before_the_run() {
  if (const std::optional<std::string> file = file_given_as_number(options_)) {
    say("pevro-lookup: " + *file + " is a file, not a number: -i " + *file + " (or < " + *file +
        ") reads its lines\n");
    return kExitUsage;
  }
  const bool reads_input = options_.numbers.empty();
  const std::string input_path = options_.input_file.value_or("-");
  const std::string output_path = options_.output_file.value_or("-");
  std::vector<RunFile> inputs;
  if (reads_input) inputs.push_back({input_path, input_path == "-" ? "standard input" : "the input " + input_path});
  if (const std::optional<std::string> data = files_.find_data_file()) inputs.push_back({*data, "the data file " + *data});
  std::vector<RunFile> outputs{{output_path, output_path == "-" ? "standard output" : "-o " + output_path}};
  if (options_.summary_json_file) {
    const std::string& path = *options_.summary_json_file;
    outputs.push_back({path, path == "-" ? "standard output" : "--summary-json " + path});
  }
  if (const std::optional<std::string> clash = find_file_clash(inputs, outputs)) {
    say("pevro-lookup: " + *clash + "\n");
    return kExitUsage;
  }

  // The outputs: a folder, a missing folder or one without permission is
  // refused before any work.
  try {
    output_file_.emplace(output_path);
    if (options_.summary_json_file) summary_file_.emplace(*options_.summary_json_file);
    if (options_.xlsx && output_file_->kind() != OutputFile::Kind::kReplace) {
      scratch_ = std::make_unique<WorkbookScratch>(temp_folder());
    }
  } catch (const OutputFailure& failure) {
    say(std::string("pevro-lookup: ") + failure.what() + "\n");
    return kExitOutputFailed;
  }
  try {
    if (reads_input) input_ = std::make_unique<BatchInput>(options_.input_file, effective_encoding(options_));
  } catch (const InputRefused& refused) {
    say(std::string("pevro-lookup: ") + refused.what() + "\n");
    return kExitUsage;
  }
  return std::nullopt;
}

int Run::operator()() {
  if (const std::optional<int> stop = check_files_before_the_run()) return *stop;
  BatchInput* const input = input_.get();
  // Excel's "Unicode text" is UTF-16 and tab-separated.
  const char delimiter = options_.delimiter.value_or(input && input->from_utf16() ? '\t' : ',');

  // The workbook's sink, or the descriptor's.
  XlsxSink* workbook = nullptr;
  const std::string output_name = output_file_->kind() == OutputFile::Kind::kStandardOutput ? "standard output"
                                                                                              : output_file_->path();
  file_sink_ = std::make_unique<FdSink>(output_file_->fd(), output_name);
  try {
    if (options_.xlsx) {
      // libxlsxwriter writes to a path: its descriptor's, through /proc.
      const int fd = scratch_ ? scratch_->fd() : output_file_->fd();
      const std::string folder = scratch_ ? temp_folder() : folder_of(output_file_->target());
      auto sink = std::make_unique<XlsxSink>("/proc/self/fd/" + std::to_string(fd), folder, delimiter, output_name,
                                             diagnostics_.buffer());
      workbook = sink.get();
      sink_ = std::move(sink);
    }
  } catch (const OutputFailure& failure) {
    say(std::string("pevro-lookup: ") + failure.what() + "\n");
    return kExitOutputFailed;
  }
  out_ = std::make_unique<BlockOutput>(sink_ ? *sink_ : *file_sink_);
  if (input) input->on_pause([this] { input_paused(); });

  // The data file, read once; what is wrong with it is said once.
  const IndexedLookup lookup(files_);
  note_data_file(files_, lookup, diagnostics_.buffer());
  if (input) diagnostics_.buffer() += input->notes_before();

  const Format format = options_.csv ? Format::kCsv : options_.json ? Format::kJson : Format::kTsv;
  settings_ = RowSettings{
      .format = format,
      .normalize = reads_written_numbers(options_),
      .encoding = input ? input->row_encoding() : effective_encoding(options_),
      .from_utf16 = input && input->from_utf16(),
      .delimiter = delimiter,
      .source = input ? input->name() : "stdin",
      .name_headerless_columns = options_.xlsx && !options_.header,
      .header_in_output = options_.header_in_output,
      .undecoded_as_bytes = options_.xlsx,
  };
  lookup_ = &lookup;
  // Rows from the input only: NUMBER arguments are a handful.
  threads_ = input ? options_.threads.value_or(usable_cores()) : 1;
  if (options_.block_bytes) block_size_.bytes = *options_.block_bytes;
  RowAnswerer answerer(lookup, settings_);
  if (options_.bom) out_->buffer() += "\xEF\xBB\xBF";

  bool writing = true;
  try {
    writing = answer_rows(answerer, input, delimiter);
  } catch (const IoFailure& failure) {
    // Reading the input failed: what was answered stays, a file is not replaced.
    diagnostics_.flush();
    say("pevro-lookup: cannot read " + settings_.source + ": " + failure_text(failure) + "\n");
    return kExitSomeRefused;
  } catch (const std::exception& e) {
    // Reading the input failed: what was answered stays, a file is not replaced.
    diagnostics_.flush();
    say(std::string("pevro-lookup: ") + e.what() + "\n");
    return kExitSomeRefused;
  }
  if (status_ != kExitAllAnswered) return status_;
  // Said of an input read to its end: a run whose output stopped may or
  // may not have read that far.
  if (input && writing) diagnostics_.buffer() += input->notes_after();
  take_row_lines();
  if (input && writing && !options_.quiet) {
    diagnostics_.buffer() += numberless_column_hint(answerer.counts(), options_.csv, column_, header_names_);
  }
  if (cap_.left_out() > 0 && !options_.quiet) {
    diagnostics_.buffer() += "pevro-lookup: " + std::to_string(cap_.left_out()) + " more lines about rows are left out " +
                             "after the first " + std::to_string(MessageCap::kRowLines) +
                             " (--summary counts every row by its reason; --quiet leaves out all)\n";
  }
  if (writing) out_->flush();
  diagnostics_.flush();

  if (out_->reader_gone()) return kExitAllAnswered;  // e.g. `| head -1`: the reader has what it wanted
  const RunSummaryInput summary{answerer.counts(), lookup.places(), encoding_name(answerer, input),
                                lookup.database() ? &lookup.database()->info() : nullptr};
  if (options_.summary) say(summary_text(summary));
  // Answers without data are no answers to keep: a file the run would
  // replace stays as it was.
  const bool no_data = run_has_no_data(files_, lookup);
  for (const std::optional<OutputFile>* file : {&output_file_, &summary_file_}) {
    if (no_data && *file && (*file)->kind() == OutputFile::Kind::kReplace)
      say("pevro-lookup: no data to answer from: " + (*file)->path() + " is left as it was\n");
  }
  if (!finish_outputs(workbook, summary, !no_data)) return kExitOutputFailed;
  if (no_data) return kExitNoData;
  return answerer.any_refused() ? kExitSomeRefused : kExitAllAnswered;
}

bool Run::finish_outputs(XlsxSink* workbook, const RunSummaryInput& summary, bool replace_files) {
  const auto finished = [&](const std::optional<OutputFile>& file) {
    return file && (replace_files || file->kind() != OutputFile::Kind::kReplace);
  };
  bool answers_in_place = false;
  try {
    if (!out_->failure().empty()) throw OutputFailure(out_->failure(), 0);
    if (!finished(output_file_)) {
      // Left as it was.
    } else if (workbook) {
      workbook->close();
      if (scratch_) {
        BlockOutput copy(*file_sink_);
        scratch_->copy_to(copy);
        copy.flush();
        if (copy.reader_gone()) return true;
        if (!copy.failure().empty()) throw OutputFailure(copy.failure(), 0);
      }
    }
    // Both written whole, and to disk, before either replaces its file.
    if (finished(output_file_)) output_file_->sync();
    if (finished(summary_file_)) {
      summary_file_->write(summary_json(summary));
      summary_file_->sync();
    }
    if (finished(output_file_)) {
      output_file_->commit();
      answers_in_place = true;
    }
    if (finished(summary_file_)) summary_file_->commit();
  } catch (const OutputFailure& failure) {
    if (answers_in_place) say("pevro-lookup: wrote the answers to " + output_file_->path() + ", but not the summary:\n");
    say(std::string("pevro-lookup: ") + failure.what() + "\n");
    return false;
  } catch (const IoFailure& failure) {
    say("pevro-lookup: cannot read back the workbook: " + failure_text(failure) + "\n");
    return false;
  }
  return true;
}

bool Run::answer_rows(RowAnswerer& answerer, BatchInput* input, char delimiter) {
  if (!input) {
    for (const std::string& number : options_.numbers) {
      answerer.answer_line(number, 0, out_->buffer(), row_lines_);
      if (!row_done(answerer)) return false;
    }
    return true;
  }
  if (options_.csv) return answer_table(answerer, *input, delimiter);

  LineInput lines_in(input->source());
  if (threads_ > 1) {
    LineBlocks blocks(lines_in, block_size_);
    ParallelRows rows(*lookup_, settings_, threads_, &cap_);
    parallel_ = &rows;
    const bool writing = rows.run(blocks, answerer, *out_, diagnostics_);
    parallel_ = nullptr;
    return writing;
  }
  std::string_view lines, line;
  std::size_t line_number = 0;
  for (;;) {
    if (lines_in.next_lines(lines)) {
      // The rows' output is written at the same points as row by row.
      while (!lines.empty()) {
        answerer.answer_lines(lines, line_number, out_->buffer(), row_lines_, BlockOutput::kFlushAt);
        if (!row_done(answerer)) return false;
      }
      continue;
    }
    const LineInput::Read read = lines_in.next(line);
    if (read == LineInput::Read::kEnd) return true;
    if (read == LineInput::Read::kTooLong) {
      answerer.answer_too_long_line(++line_number, out_->buffer(), row_lines_);
    } else {
      answerer.answer_line(line, ++line_number, out_->buffer(), row_lines_);
    }
    if (!row_done(answerer)) return false;
  }
}

bool Run::answer_table(RowAnswerer& answerer, BatchInput& input, char delimiter) {
  CsvReader reader(input.source(), 1 << 20, CsvDialect{.delimiter = delimiter});
  std::size_t column = options_.column_number - 1;
  answerer.set_minimum_width(options_.column_number);
  CsvRecord record;
  for (std::size_t skipped = 0; skipped < options_.skip_rows; ++skipped) {
    if (!reader.next(record)) return true;
    answerer.pass_over(record);
  }
  if (options_.header) {
    if (!reader.next(record)) return true;
    const auto& names = answerer.copy_header(record, out_->buffer(), row_lines_);
    std::string error;
    const std::optional<std::size_t> named = header_column(options_, names, delimiter, error);
    if (!named) {
      take_row_lines();
      // A title above the header: the name stands in one of the rows below.
      const std::size_t header_line = record.line;
      for (std::size_t below = 1; options_.column_name && below <= kRowsLookedAtForTheHeader; ++below) {
        if (!reader.next(record)) break;
        if (holds_name(answerer.pass_over(record), *options_.column_name)) {
          error += "; line " + std::to_string(record.line) + " holds it: --skip-rows " +
                   std::to_string(options_.skip_rows + below) + " makes that row the header";
          break;
        }
      }
      out_->buffer().clear();
      diagnostics_.flush();
      say("pevro-lookup: " + input.name() + ":" + std::to_string(header_line) + ": " + error + "\n");
      status_ = kExitUsage;
      return false;
    }
    column = *named;
    header_names_.assign(names.begin(), names.end());
    if (!row_done(answerer)) return false;
  }
  column_ = column;
  if (threads_ > 1) {
    ParallelRows rows(*lookup_, settings_, threads_, &cap_);
    parallel_ = &rows;
    const bool writing = rows.run_table(reader, column, block_size_, answerer, *out_, diagnostics_);
    parallel_ = nullptr;
    return writing;
  }
  // The rows' output is written at the same points as row by row.
  while (answerer.answer_csv_rows(reader, column, out_->buffer(), row_lines_, BlockOutput::kFlushAt)) {
    if (!row_done(answerer)) return false;
  }
  return true;
}

}  // namespace

int run_batch(const Options& options) { return Run(options)(); }

}  // namespace pevro::cli
