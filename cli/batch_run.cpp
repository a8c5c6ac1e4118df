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
#include "number_normalizer.h"
#include "output_file.h"
#include "parallel_rows.h"
#include "row_answerer.h"
#include "row_blocks.h"
#include "run_summary.h"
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
      if (fd_ < 0) {
        throw OutputFailure("cannot make a temporary file in " + folder + ": " +
                                error_display_text(IoFailure::from_errno(errno).what()),
                            errno);
      }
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
  explicit Run(const Options& options) : options_(options) {}
  int operator()();

 private:
  // The rows, from the arguments or the input; false when the run stops
  // with a usage error (status_ set).
  bool answer_rows(RowAnswerer& answerer, BatchInput* input, char delimiter);
  bool answer_table(RowAnswerer& answerer, BatchInput& input, char delimiter);
  // Writes out what is due after a row.
  bool row_done(const RowAnswerer& answerer) {
    const bool too_long = answerer.counts().too_long_rows != too_long_said_;
    too_long_said_ = answerer.counts().too_long_rows;
    return write_after_row(*out_, diagnostics_, too_long);
  }
  std::string encoding_name(const RowAnswerer& answerer, const BatchInput* input) const {
    return input ? input->encoding_name(answerer.encoding()) : "arguments";
  }

  const Options& options_;
  FdSink err_sink_{STDERR_FILENO, "standard error"};
  BlockOutput diagnostics_{err_sink_};
  std::unique_ptr<BlockSink> sink_;
  std::unique_ptr<BlockOutput> out_;
  int status_ = kExitAllAnswered;
  std::uint64_t too_long_said_ = 0;
  const IndexedLookup* lookup_ = nullptr;
  RowSettings settings_;
  unsigned threads_ = 1;
  BlockSize block_size_;
};

int Run::operator()() {
  if (const std::optional<std::string> file = file_given_as_number(options_)) {
    say("pevro-lookup: " + *file + " is a file, not a number: -i " + *file + " (or < " + *file +
        ") reads its lines\n");
    return kExitUsage;
  }

  // The output first: a folder or a missing folder is refused before any work.
  std::optional<OutputFile> output_file;
  std::unique_ptr<BatchInput> input;
  try {
    output_file.emplace(options_.output_file.value_or("-"));
  } catch (const OutputFailure& failure) {
    say(std::string("pevro-lookup: ") + failure.what() + "\n");
    return kExitOutputFailed;
  }
  try {
    if (options_.numbers.empty()) input = std::make_unique<BatchInput>(options_.input_file, effective_encoding(options_));
  } catch (const InputRefused& refused) {
    say(std::string("pevro-lookup: ") + refused.what() + "\n");
    return kExitUsage;
  }
  // Excel's "Unicode text" is UTF-16 and tab-separated.
  const char delimiter = options_.delimiter.value_or(input && input->from_utf16() ? '\t' : ',');

  // The workbook's sink, or the descriptor's.
  std::unique_ptr<WorkbookScratch> scratch;
  XlsxSink* workbook = nullptr;
  const std::string output_name = output_file->kind() == OutputFile::Kind::kStandardOutput ? "standard output"
                                                                                            : output_file->path();
  FdSink file_sink(output_file->fd(), output_name);
  try {
    if (options_.xlsx) {
      std::string path, folder;
      if (output_file->kind() == OutputFile::Kind::kReplace) {
        folder = folder_of(output_file->target());
        path = "/proc/self/fd/" + std::to_string(output_file->fd());
      } else {
        folder = temp_folder();
        scratch = std::make_unique<WorkbookScratch>(folder);
        path = "/proc/self/fd/" + std::to_string(scratch->fd());
      }
      auto sink = std::make_unique<XlsxSink>(path, folder, delimiter, output_name, diagnostics_.buffer());
      workbook = sink.get();
      sink_ = std::move(sink);
    }
  } catch (const OutputFailure& failure) {
    say(std::string("pevro-lookup: ") + failure.what() + "\n");
    return kExitOutputFailed;
  }
  out_ = std::make_unique<BlockOutput>(sink_ ? *sink_ : static_cast<BlockSink&>(file_sink));

  // The data file, read once; what is wrong with it is said once.
  SearchingDataFileSystem files(data_search_places(options_.data_file, "--data"));
  const IndexedLookup lookup(files);
  note_data_file(files, lookup, diagnostics_.buffer());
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
  };
  lookup_ = &lookup;
  // Rows from the input only: NUMBER arguments are a handful.
  threads_ = input ? options_.threads.value_or(usable_cores()) : 1;
  if (options_.block_bytes) block_size_.bytes = *options_.block_bytes;
  RowAnswerer answerer(lookup, settings_);
  if (options_.bom) out_->buffer() += "\xEF\xBB\xBF";

  bool writing = true;
  try {
    writing = answer_rows(answerer, input.get(), delimiter);
  } catch (const IoFailure& failure) {
    // Reading the input failed: what was answered stays, a file is not replaced.
    diagnostics_.flush();
    say("pevro-lookup: cannot read " + settings_.source + ": " + failure.what() + "\n");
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
  if (writing) out_->flush();
  diagnostics_.flush();

  if (out_->reader_gone()) return kExitAllAnswered;  // e.g. `| head -1`: the reader has what it wanted
  try {
    if (!out_->failure().empty()) throw OutputFailure(out_->failure(), 0);
    if (workbook) {
      workbook->close();
      if (scratch) {
        BlockOutput copy(file_sink);
        scratch->copy_to(copy);
        copy.flush();
        if (copy.reader_gone()) return kExitAllAnswered;
        if (!copy.failure().empty()) throw OutputFailure(copy.failure(), 0);
      }
    }
    output_file->commit();
  } catch (const OutputFailure& failure) {
    say(std::string("pevro-lookup: ") + failure.what() + "\n");
    return kExitOutputFailed;
  } catch (const IoFailure& failure) {
    say(std::string("pevro-lookup: cannot read back the workbook: ") + failure.what() + "\n");
    return kExitOutputFailed;
  }

  const RunSummaryInput summary{answerer.counts(), lookup.places(), encoding_name(answerer, input.get())};
  if (options_.summary) say(summary_text(summary));
  if (options_.summary_json_file) {
    try {
      OutputFile json(*options_.summary_json_file);
      json.write(summary_json(summary));
      json.commit();
    } catch (const OutputFailure& failure) {
      say(std::string("pevro-lookup: ") + failure.what() + "\n");
      return kExitOutputFailed;
    }
  }
  if (run_has_no_data(files, lookup)) return kExitNoData;
  return answerer.any_refused() ? kExitSomeRefused : kExitAllAnswered;
}

bool Run::answer_rows(RowAnswerer& answerer, BatchInput* input, char delimiter) {
  if (!input) {
    for (const std::string& number : options_.numbers) {
      answerer.answer_line(number, 0, out_->buffer(), diagnostics_.buffer());
      if (!row_done(answerer)) return false;
    }
    return true;
  }
  if (options_.csv) return answer_table(answerer, *input, delimiter);

  LineInput lines_in(input->source());
  if (threads_ > 1) {
    LineBlocks blocks(lines_in, block_size_);
    ParallelRows rows(*lookup_, settings_, threads_);
    return rows.run(blocks, answerer, *out_, diagnostics_);
  }
  std::string_view lines, line;
  std::size_t line_number = 0;
  for (;;) {
    if (lines_in.next_lines(lines)) {
      // The rows' output is written at the same points as row by row.
      while (!lines.empty()) {
        answerer.answer_lines(lines, line_number, out_->buffer(), diagnostics_.buffer(), BlockOutput::kFlushAt);
        if (!row_done(answerer)) return false;
      }
      continue;
    }
    const LineInput::Read read = lines_in.next(line);
    if (read == LineInput::Read::kEnd) return true;
    if (read == LineInput::Read::kTooLong) {
      answerer.answer_too_long_line(++line_number, out_->buffer(), diagnostics_.buffer());
    } else {
      answerer.answer_line(line, ++line_number, out_->buffer(), diagnostics_.buffer());
    }
    if (!row_done(answerer)) return false;
  }
}

bool Run::answer_table(RowAnswerer& answerer, BatchInput& input, char delimiter) {
  CsvReader reader(input.source(), 1 << 20, CsvDialect{.delimiter = delimiter});
  std::size_t column = options_.column_number - 1;
  answerer.set_minimum_width(options_.column_number);
  if (options_.header) {
    CsvRecord record;
    if (!reader.next(record)) return true;
    const auto& names = answerer.copy_header(record, out_->buffer(), diagnostics_.buffer());
    std::string error;
    const std::optional<std::size_t> named = header_column(options_, names, delimiter, error);
    if (!named) {
      out_->buffer().clear();
      diagnostics_.flush();
      say("pevro-lookup: " + input.name() + ":" + std::to_string(record.line) + ": " + error + "\n");
      status_ = kExitUsage;
      return false;
    }
    column = *named;
    if (!row_done(answerer)) return false;
  }
  if (threads_ > 1) {
    ParallelRows rows(*lookup_, settings_, threads_);
    return rows.run_table(reader, column, block_size_, answerer, *out_, diagnostics_);
  }
  // The rows' output is written at the same points as row by row.
  while (answerer.answer_csv_rows(reader, column, out_->buffer(), diagnostics_.buffer(), BlockOutput::kFlushAt)) {
    if (!row_done(answerer)) return false;
  }
  return true;
}

}  // namespace

int run_batch(const Options& options) { return Run(options)(); }

}  // namespace pevro::cli
