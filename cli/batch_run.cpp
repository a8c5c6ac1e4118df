#include "batch_run.h"

#include <unistd.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "block_output.h"
#include "column_hint.h"
#include "csv_reader.h"
#include "data_notes.h"
#include "exit_status.h"
#include "header_column.h"
#include "indexed_lookup.h"
#include "io_failure.h"
#include "line_input.h"
#include "message_cap.h"
#include "parallel_rows.h"
#include "row_answerer.h"
#include "row_blocks.h"
#include "row_source.h"
#include "run_plan.h"
#include "run_summary.h"
#include "system_error_text.h"
#include "xlsx_sink.h"

namespace pevro::cli {
namespace {

// How far below a header without the column asked for a row holding it is
// looked for.
constexpr std::size_t kRowsLookedAtForTheHeader = 10;

// The number's column in a table with a header, checked against it; the
// error is the message for a usage error.
std::optional<std::size_t> header_column(const TablePlan& table, const std::vector<std::string_view>& header,
                                         char delimiter, std::string& error) {
  if (table.column_name) return find_named_column(header, *table.column_name, delimiter, error);
  if (table.column_number > header.size()) {
    error = "--column " + std::to_string(table.column_number) + " is past the header's " +
            std::to_string(header.size()) + (header.size() == 1 ? " column" : " columns");
    return std::nullopt;
  }
  return table.column_number - 1;
}

// The plan carried out: the outputs' sinks opened, the data file read once,
// every row answered in order, the outputs put in place, the summary, and
// the exit status.
class Run {
 public:
  explicit Run(RunPlan& plan) : plan_(plan), cap_(plan.quiet ? 0 : MessageCap::kRowLines) {}
  int operator()();

 private:
  // The answers' sink: the workbook's, or the output's descriptor. False
  // (the message said) when the workbook cannot be made.
  bool open_sinks();
  // The rows, from the arguments or the input. False when the output
  // stopped taking rows, or the run stops with a usage error (status_ set).
  bool answer_rows(RowAnswerer& answerer);
  bool answer_table(RowAnswerer& answerer, const TablePlan& table);
  // The header, its column found; nothing when the run stops (status_ set).
  std::optional<std::size_t> read_header(RowAnswerer& answerer, CsvReader& reader, const TablePlan& table);
  // Rows one thread answers, written out at the same points as row by row.
  bool answer_all(RowAnswerer& answerer, RowSource& rows, std::size_t column);
  // Rows several threads answer, as one would.
  bool answer_on_threads(RowAnswerer& answerer, RowBlocks& blocks);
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
  // What is said once the rows are read: the input's notes, the word on
  // the number's column, the count of the rows' lines left out.
  void say_after_rows(const RowAnswerer& answerer);
  // The workbook finished, the outputs written whole, then put in place;
  // false (the message said) when an output failed. Without
  // `replace_files`, a regular file is left as it was: only what is
  // written into (standard output, a pipe, a device) is finished.
  bool finish_outputs(const RunSummaryInput& summary, bool replace_files);

  RunPlan& plan_;
  FdSink err_sink_{STDERR_FILENO, "standard error"};
  BlockOutput diagnostics_{err_sink_};
  // The rows' own lines for standard error, written through the cap.
  MessageCap cap_;
  std::string row_lines_;
  std::unique_ptr<BlockSink> file_sink_;
  std::unique_ptr<XlsxSink> workbook_;
  std::unique_ptr<BlockOutput> out_;
  const IndexedLookup* lookup_ = nullptr;
  ParallelRows* parallel_ = nullptr;
  int status_ = kExitAllAnswered;
  std::uint64_t too_long_said_ = 0;
  // The number's column in a table, and the header's names.
  std::size_t column_ = 0;
  std::vector<std::string> header_names_;
};

int Run::operator()() {
  if (!open_sinks()) return kExitOutputFailed;
  BatchInput* const input = plan_.input.get();
  if (input) input->on_pause([this] { input_paused(); });

  // The data file, read once; what is wrong with it is said once.
  const IndexedLookup lookup(plan_.data_files);
  lookup_ = &lookup;
  note_data_file(plan_.data_files, lookup, diagnostics_.buffer());
  if (input) diagnostics_.buffer() += input->notes_before();

  RowAnswerer answerer(lookup, plan_.rows);
  if (plan_.bom) out_->buffer() += "\xEF\xBB\xBF";
  bool writing = true;
  try {
    writing = answer_rows(answerer);
  } catch (const IoFailure& failure) {
    // Reading the input failed: what was answered stays, a file is not replaced.
    take_row_lines();
    diagnostics_.flush();
    say("pevro-lookup: cannot read " + plan_.rows.source + ": " + failure_text(failure) + "\n");
    return kExitSomeRefused;
  } catch (const std::exception& e) {
    take_row_lines();
    diagnostics_.flush();
    say(std::string("pevro-lookup: ") + e.what() + "\n");
    return kExitSomeRefused;
  }
  if (status_ != kExitAllAnswered) return status_;
  // Said of an input read to its end: a run whose output stopped may or
  // may not have read that far.
  if (writing) say_after_rows(answerer);
  take_row_lines();
  if (writing) out_->flush();
  diagnostics_.flush();

  if (out_->reader_gone()) return kExitAllAnswered;  // e.g. `| head -1`: the reader has what it wanted
  const RunSummaryInput summary{answerer.counts(), lookup.places(),
                                input ? input->encoding_name(answerer.encoding()) : "arguments",
                                lookup.database() ? &lookup.database()->info() : nullptr};
  if (plan_.summary_text) say(summary_text(summary));
  // Answers without data are no answers to keep: a file the run would
  // replace stays as it was.
  const bool no_data = run_has_no_data(plan_.data_files, lookup);
  for (const std::optional<OutputFile>* file : {&plan_.answers, &plan_.summary_file}) {
    if (no_data && *file && (*file)->kind() == OutputFile::Kind::kReplace)
      say("pevro-lookup: no data to answer from: " + (*file)->path() + " is left as it was\n");
  }
  if (!finish_outputs(summary, !no_data)) return kExitOutputFailed;
  if (no_data) return kExitNoData;
  return answerer.any_refused() ? kExitSomeRefused : kExitAllAnswered;
}

bool Run::open_sinks() {
  file_sink_ = std::make_unique<FdSink>(plan_.answers->fd(), plan_.answers_name);
  try {
    if (plan_.workbook) {
      workbook_ = std::make_unique<XlsxSink>(plan_.workbook_path, plan_.workbook_folder, plan_.rows.delimiter,
                                             plan_.answers_name, diagnostics_.buffer());
    }
  } catch (const OutputFailure& failure) {
    say(std::string("pevro-lookup: ") + failure.what() + "\n");
    return false;
  }
  out_ = std::make_unique<BlockOutput>(workbook_ ? static_cast<BlockSink&>(*workbook_) : *file_sink_);
  return true;
}

void Run::say_after_rows(const RowAnswerer& answerer) {
  if (!plan_.input) return;
  diagnostics_.buffer() += plan_.input->notes_after();
  take_row_lines();
  if (plan_.quiet) return;
  diagnostics_.buffer() += numberless_column_hint(answerer.counts(), plan_.table.has_value(), column_, header_names_);
  if (cap_.left_out() > 0) {
    diagnostics_.buffer() += "pevro-lookup: " + std::to_string(cap_.left_out()) + " more lines about rows are left out " +
                             "after the first " + std::to_string(MessageCap::kRowLines) +
                             " (--summary counts every row by its reason; --quiet leaves out all)\n";
  }
}

bool Run::finish_outputs(const RunSummaryInput& summary, bool replace_files) {
  const auto finished = [&](const std::optional<OutputFile>& file) {
    return file && (replace_files || file->kind() != OutputFile::Kind::kReplace);
  };
  std::optional<OutputFile>& answers = plan_.answers;
  std::optional<OutputFile>& summary_file = plan_.summary_file;
  bool answers_in_place = false;
  try {
    if (!out_->failure().empty()) throw OutputFailure(out_->failure(), 0);
    if (!finished(answers)) {
      // Left as it was.
    } else if (workbook_) {
      workbook_->close();
      if (plan_.scratch) {
        BlockOutput copy(*file_sink_);
        plan_.scratch->copy_to(copy);
        copy.flush();
        if (copy.reader_gone()) return true;
        if (!copy.failure().empty()) throw OutputFailure(copy.failure(), 0);
      }
    }
    // Both written whole, and to disk, before either replaces its file.
    if (finished(answers)) answers->sync();
    if (finished(summary_file)) {
      summary_file->write(summary_json(summary));
      summary_file->sync();
    }
    if (finished(answers)) {
      answers->commit();
      answers_in_place = true;
    }
    if (finished(summary_file)) summary_file->commit();
  } catch (const OutputFailure& failure) {
    if (answers_in_place) say("pevro-lookup: wrote the answers to " + answers->path() + ", but not the summary:\n");
    say(std::string("pevro-lookup: ") + failure.what() + "\n");
    return false;
  } catch (const IoFailure& failure) {
    say("pevro-lookup: cannot read back the workbook: " + failure_text(failure) + "\n");
    return false;
  }
  return true;
}

bool Run::answer_all(RowAnswerer& answerer, RowSource& rows, std::size_t column) {
  while (answerer.answer_next(rows, out_->buffer(), row_lines_, BlockOutput::kFlushAt, column)) {
    if (!row_done(answerer)) return false;
  }
  return true;
}

bool Run::answer_on_threads(RowAnswerer& answerer, RowBlocks& blocks) {
  ParallelRows rows(*lookup_, plan_.rows, plan_.threads, &cap_);
  parallel_ = &rows;
  const bool writing = rows.run(blocks, answerer, *out_, diagnostics_);
  parallel_ = nullptr;
  return writing;
}

bool Run::answer_rows(RowAnswerer& answerer) {
  if (!plan_.input) {
    QueryRows arguments(plan_.numbers);
    return answer_all(answerer, arguments, 0);
  }
  if (plan_.table) return answer_table(answerer, *plan_.table);
  LineInput lines_in(plan_.input->source());
  if (plan_.threads > 1) {
    LineBlocks blocks(lines_in, plan_.block_size);
    return answer_on_threads(answerer, blocks);
  }
  LineRows lines(lines_in);
  return answer_all(answerer, lines, 0);
}

std::optional<std::size_t> Run::read_header(RowAnswerer& answerer, CsvReader& reader, const TablePlan& table) {
  CsvRecord record;
  if (!reader.next(record)) return table.column_number - 1;
  const auto& names = answerer.copy_header(record, out_->buffer(), row_lines_);
  std::string error;
  if (const std::optional<std::size_t> named = header_column(table, names, plan_.rows.delimiter, error)) {
    header_names_.assign(names.begin(), names.end());
    return named;
  }
  take_row_lines();
  // A title above the header: the name stands in one of the rows below.
  const std::size_t header_line = record.line;
  for (std::size_t below = 1; table.column_name && below <= kRowsLookedAtForTheHeader; ++below) {
    if (!reader.next(record)) break;
    if (holds_name(answerer.pass_over(record), *table.column_name)) {
      error += "; line " + std::to_string(record.line) + " holds it: --skip-rows " +
               std::to_string(table.skip_rows + below) + " makes that row the header";
      break;
    }
  }
  out_->buffer().clear();
  diagnostics_.flush();
  say("pevro-lookup: " + plan_.rows.source + ":" + std::to_string(header_line) + ": " + error + "\n");
  status_ = kExitUsage;
  return std::nullopt;
}

bool Run::answer_table(RowAnswerer& answerer, const TablePlan& table) {
  CsvReader reader(plan_.input->source(), 1 << 20, CsvDialect{.delimiter = plan_.rows.delimiter});
  answerer.set_minimum_width(table.column_number);
  CsvRecord record;
  for (std::size_t skipped = 0; skipped < table.skip_rows; ++skipped) {
    if (!reader.next(record)) return true;
    answerer.pass_over(record);
  }
  column_ = table.column_number - 1;
  if (table.header) {
    const std::optional<std::size_t> column = read_header(answerer, reader, table);
    if (!column) return false;
    column_ = *column;
    if (!row_done(answerer)) return false;
  }
  // A table whose rows are quoted (an export that quotes every field) has
  // each record parsed on the input's turn before it can be cut into a
  // block, and parsed again when it is answered: more threads only wait
  // for that turn. Unless --threads says otherwise, one thread reads it.
  std::size_t first_line = 0;
  const bool quoted = reader.plain_lines(first_line).empty() && reader.line_end_buffered();
  const unsigned threads = quoted && !plan_.threads_given ? 1 : plan_.threads;
  if (threads > 1) {
    ParallelRows rows(*lookup_, plan_.rows, threads, &cap_);
    parallel_ = &rows;
    const bool writing = rows.run_table(reader, column_, plan_.block_size, answerer, *out_, diagnostics_);
    parallel_ = nullptr;
    return writing;
  }
  TableRows rows(reader);
  return answer_all(answerer, rows, column_);
}

}  // namespace

int run_batch(const Options& options) {
  int status = kExitAllAnswered;
  const std::unique_ptr<RunPlan> plan = plan_run(options, status);
  if (!plan) return status;
  return Run(*plan)();
}

}  // namespace pevro::cli
