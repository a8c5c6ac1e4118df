#include "parallel_rows.h"

#include <sched.h>

#include <algorithm>

#include "byte_words.h"
#include "system_error_text.h"

namespace pevro::cli {
namespace {

// Whether a block's rows read alike in every encoding.
bool all_ascii(const RowBlock& block) {
  return byte_words::is_ascii(block.rows) && byte_words::is_ascii(block.tail_text);
}

}  // namespace

bool ParallelRows::write_rows(const Slot& slot, BlockOutput& out, BlockOutput& diagnostics) {
  const std::string& rows_out = slot.out;
  const std::string& rows_diagnostics = slot.diagnostics;
  const std::vector<RowEnd>& ends = slot.row_ends.ends;
  MessageCap& cap = cap_;
  constexpr std::size_t kAt = BlockOutput::kFlushAt;
  std::size_t row = 0;
  std::size_t out_at = 0;
  std::size_t diagnostics_at = 0;
  auto next_too_long = ends.begin();
  while (row < ends.size()) {
    const auto from = ends.begin() + static_cast<std::ptrdiff_t>(row);
    // Where each buffer reaches its size for writing, in the block's own
    // output; a buffer left large by a failed write counts as reached.
    const std::size_t out_due = out_at + (kAt - std::min(kAt, out.buffer().size()));
    const std::size_t diagnostics_due = diagnostics_at + (kAt - std::min(kAt, diagnostics.buffer().size()));
    const auto out_full = std::partition_point(from, ends.end(), [&](const RowEnd& e) { return e.out < out_due; });
    const auto diagnostics_full = std::partition_point(
        from, ends.end(), [&](const RowEnd& e) { return e.diagnostics < diagnostics_due; });
    if (next_too_long < from) {
      next_too_long = std::find_if(from, ends.end(), [](const RowEnd& e) { return e.too_long; });
    }
    const auto stop = std::min({out_full, diagnostics_full, next_too_long});
    if (stop == ends.end()) break;
    const std::string_view rows(rows_out.data() + out_at, stop->out - out_at);
    cap.pass(std::string_view(rows_diagnostics).substr(diagnostics_at, stop->diagnostics - diagnostics_at),
             diagnostics.buffer());
    out_at = stop->out;
    diagnostics_at = stop->diagnostics;
    row = static_cast<std::size_t>(stop - ends.begin()) + 1;
    if (!write_after_rows(out, diagnostics, stop->too_long, rows)) return false;
  }
  out.buffer().append(rows_out, out_at);
  cap.pass(std::string_view(rows_diagnostics).substr(diagnostics_at), diagnostics.buffer());
  return true;
}

unsigned usable_cores() {
  cpu_set_t cpus;
  if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cpus));
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

ParallelRows::ParallelRows(const IndexedLookup& lookup, const RowSettings& settings, unsigned threads, MessageCap* cap)
    : lookup_(lookup), settings_(settings), cap_(cap ? *cap : all_lines_), slots_(std::max(threads, 1u)) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    answerers_.push_back(std::make_unique<ThreadAnswerer>(lookup_, settings_));
  }
}

void ParallelRows::answer(RowAnswerer& answerer, Slot& slot) const {
  slot.out.clear();
  slot.diagnostics.clear();
  slot.row_ends.ends.clear();
  slot.failure = nullptr;
  try {
    answerer.resume(slot.resume, slot.block.records_before);
    answerer.watch_rows(&slot.row_ends);
    blocks_->answer(answerer, slot.block, slot.out, slot.diagnostics);
  } catch (...) {
    slot.failure = std::current_exception();
  }
  answerer.watch_rows(nullptr);
}

bool ParallelRows::take_block(Slot& slot, RowAnswerer& main, std::size_t& number, bool& answered) {
  const std::lock_guard input(input_mutex_);
  if (input_ended_ || writer_stopped_) return false;
  bool got = false;
  try {
    got = blocks_->next(slot.block);
  } catch (...) {
    // The rows read before the failure are answered and written first.
    read_failure_ = std::current_exception();
    got = !slot.block.empty();
  }
  input_ended_ = !got || read_failure_;
  if (!got) return false;
  number = cut_++;
  slot.resume = main.resume_point();
  answered = settings_.encoding && !slot.resume.encoding && !all_ascii(slot.block);
  // These rows may decide the encoding; main's is that of all before.
  if (answered) answer(main, slot);
  return true;
}

bool ParallelRows::write_block(Slot& slot, std::size_t number, BlockOutput& out, BlockOutput& diagnostics) {
  {
    std::unique_lock lock(output_mutex_);
    written_one_.wait(lock, [&] { return written_ == number || writer_stopped_; });
    if (writer_stopped_) return false;
  }
  bool writing = true;
  if (slot.failure) {
    answer_failure_ = slot.failure;
    writing = false;
  } else {
    try {
      writing = write_rows(slot, out, diagnostics);
    } catch (...) {
      // Out of memory, say: the run's thread says it, as it would its own.
      answer_failure_ = std::current_exception();
      writing = false;
    }
  }
  {
    const std::lock_guard lock(output_mutex_);
    // The last block cut before the input paused: its rows wait for no more.
    if (writing && flush_after_ == number + 1) {
      flush_after_ = 0;
      writing = flush_outputs();
    }
    writer_stopped_ = !writing;
    written_ = number + 1;
  }
  written_one_.notify_all();
  return writing;
}

bool ParallelRows::flush_outputs() {
  diagnostics_->flush();
  return out_->flush();
}

void ParallelRows::input_paused() {
  // cut_ holds still: the caller has the turn at the input.
  const std::lock_guard lock(output_mutex_);
  if (writer_stopped_ || !out_) return;
  if (written_ == cut_) {
    // Every block cut is written, and none is being written.
    if (!flush_outputs()) writer_stopped_ = true;
  } else {
    flush_after_ = cut_;
  }
}

void ParallelRows::work(RowAnswerer& answerer, Slot& slot, RowAnswerer& main, BlockOutput& out,
                        BlockOutput& diagnostics) {
  for (;;) {
    std::size_t number = 0;
    bool answered = false;
    if (!take_block(slot, main, number, answered)) return;
    if (!answered) answer(answerer, slot);
    if (!write_block(slot, number, out, diagnostics)) return;
  }
}

bool ParallelRows::run(RowBlocks& blocks, RowAnswerer& main, BlockOutput& out, BlockOutput& diagnostics) {
  blocks_ = &blocks;
  out_ = &out;
  diagnostics_ = &diagnostics;
  {
    std::vector<std::jthread> threads;
    {
      // No thread takes a block before every thread is started, so a
      // thread that cannot be is said before any row is written, and the
      // rows go to those that could.
      const std::lock_guard input(input_mutex_);
      for (std::size_t i = 1; i < slots_.size(); ++i) {
        try {
          threads.emplace_back([&, i] { work(answerers_[i]->answerer, slots_[i], main, out, diagnostics); });
        } catch (const std::system_error& e) {
          // Named as a thread of so many, whether the count was given or is the cores'.
          diagnostics.buffer() += "pevro-lookup: thread " + std::to_string(i + 1) + " of " +
                                  std::to_string(slots_.size()) + " could not be started: " +
                                  system_error_text(e.code().value()) + " Answering on " + std::to_string(i) +
                                  (i == 1 ? " thread\n" : " threads\n");
          break;
        }
      }
    }
    work(answerers_[0]->answerer, slots_[0], main, out, diagnostics);
  }
  if (answer_failure_) std::rethrow_exception(answer_failure_);
  if (writer_stopped_) return false;
  for (const std::unique_ptr<ThreadAnswerer>& thread : answerers_) main.take_in(thread->answerer);
  if (read_failure_) std::rethrow_exception(read_failure_);
  return true;
}

bool ParallelRows::run_table(CsvReader& reader, std::size_t column, BlockSize size, RowAnswerer& main,
                             BlockOutput& out, BlockOutput& diagnostics) {
  // The first row may be read before the threads start: a pause there is
  // flushed at once.
  out_ = &out;
  diagnostics_ = &diagnostics;
  if (main.table_width() == 0) {
    const std::uint64_t too_long_before = main.counts().too_long_rows;
    std::string messages;
    TableRows rows(reader);
    const bool row = main.answer_next(rows, out.buffer(), messages, BlockOutput::kFlushAt, column);
    cap_.pass(messages, diagnostics.buffer());
    if (!row) return true;
    if (!write_after_row(out, diagnostics, main.counts().too_long_rows != too_long_before)) return false;
  }
  TableBlocks blocks(reader, main.table_records(), column, size);
  return run(blocks, main, out, diagnostics);
}

}  // namespace pevro::cli
