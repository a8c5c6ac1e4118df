#include "parallel_rows.h"

#include <sched.h>

#include <algorithm>

#include "byte_words.h"

namespace pevro::cli {
namespace {

// How many blocks each answering thread may have in flight: one it
// answers and one waiting, so that none waits while the run's thread
// writes; one more is being cut.
constexpr std::size_t kBlocksPerThread = 2;

// Whether a block's rows read alike in every encoding.
bool all_ascii(const RowBlock& block) {
  return byte_words::is_ascii(block.rows) && byte_words::is_ascii(block.tail_text);
}

// Moves a block's rows into the run's output up to each row after which
// row by row would have written, and writes there. False when the output
// stopped taking rows.
bool write_rows(const std::string& rows_out, const std::string& rows_diagnostics,
                const std::vector<RowAnswerer::RowEnd>& ends, BlockOutput& out, BlockOutput& diagnostics) {
  using RowEnd = RowAnswerer::RowEnd;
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
    diagnostics.buffer().append(rows_diagnostics, diagnostics_at, stop->diagnostics - diagnostics_at);
    out_at = stop->out;
    diagnostics_at = stop->diagnostics;
    row = static_cast<std::size_t>(stop - ends.begin()) + 1;
    if (!write_after_rows(out, diagnostics, stop->too_long, rows)) return false;
  }
  out.buffer().append(rows_out, out_at);
  diagnostics.buffer().append(rows_diagnostics, diagnostics_at);
  return true;
}

}  // namespace

unsigned usable_cores() {
  cpu_set_t cpus;
  if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cpus));
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

ParallelRows::ParallelRows(const BatchLookup& lookup, const RowSettings& settings, unsigned threads)
    : lookup_(lookup), settings_(settings), slots_(kBlocksPerThread * std::max(threads, 1u) + 1) {
  for (unsigned i = 0; i < std::max(threads, 1u); ++i) {
    answerers_.push_back(std::make_unique<RowAnswerer>(lookup_, settings_));
  }
}

ParallelRows::~ParallelRows() { stop(); }

void ParallelRows::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void ParallelRows::answer(RowAnswerer& answerer, Slot& slot) const {
  slot.out.clear();
  slot.diagnostics.clear();
  slot.row_ends.clear();
  slot.failure = nullptr;
  try {
    answerer.resume(slot.resume, slot.block.records_before);
    answerer.log_row_ends(&slot.row_ends);
    blocks_->answer(answerer, slot.block, slot.out, slot.diagnostics);
  } catch (...) {
    slot.failure = std::current_exception();
  }
  answerer.log_row_ends(nullptr);
}

void ParallelRows::answer_on_threads() {
  for (const std::unique_ptr<RowAnswerer>& answerer : answerers_) {
    threads_.emplace_back([this, &answerer = *answerer] {
      std::unique_lock lock(mutex_);
      for (;;) {
        work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Slot& slot = *queue_.front();
        queue_.pop_front();
        lock.unlock();
        answer(answerer, slot);
        lock.lock();
        slot.state = Slot::State::kDone;
        done_.notify_all();
      }
    });
  }
}

void ParallelRows::dispatch(Slot& slot, RowAnswerer& main) {
  slot.resume = main.resume_point();
  if (settings_.encoding && !slot.resume.encoding && !all_ascii(slot.block)) {
    // These rows may decide the encoding; main's is that of all before.
    answer(main, slot);
    {
      const std::lock_guard lock(mutex_);
      slot.state = Slot::State::kDone;
      ++cut_;
    }
    done_.notify_all();
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    slot.state = Slot::State::kQueued;
    queue_.push_back(&slot);
    ++cut_;
  }
  work_.notify_one();
}

void ParallelRows::write_in_order(BlockOutput& out, BlockOutput& diagnostics) {
  for (std::size_t next = 0;; ++next) {
    Slot& slot = slots_[next % slots_.size()];
    {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [&] { return (next < cut_ && slot.state == Slot::State::kDone) || (input_ended_ && next == cut_); });
      if (next == cut_) return;
    }
    bool writing = true;
    if (slot.failure) {
      answer_failure_ = slot.failure;
      writing = false;
    } else {
      try {
        writing = write_rows(slot.out, slot.diagnostics, slot.row_ends, out, diagnostics);
      } catch (...) {
        // Out of memory, say: the run's thread says it, as it would its own.
        answer_failure_ = std::current_exception();
        writing = false;
      }
    }
    {
      const std::lock_guard lock(mutex_);
      slot.state = Slot::State::kFree;
      written_ = next + 1;
      writer_stopped_ = !writing;
    }
    free_.notify_one();
    if (!writing) return;
  }
}

bool ParallelRows::run(RowBlocks& blocks, RowAnswerer& main, BlockOutput& out, BlockOutput& diagnostics) {
  blocks_ = &blocks;
  answer_on_threads();
  // Output goes out on a thread of its own, so that answered rows are
  // written while this one waits for input that may wait for them.
  std::thread writer([&] { write_in_order(out, diagnostics); });
  std::exception_ptr read_failure;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      free_.wait(lock, [&] { return writer_stopped_ || cut_ - written_ < slots_.size(); });
      if (writer_stopped_) break;
    }
    Slot& slot = slots_[cut_ % slots_.size()];
    bool got = false;
    try {
      got = blocks.next(slot.block);
    } catch (...) {
      // The rows read before the failure are answered and written first.
      read_failure = std::current_exception();
      got = !slot.block.empty();
    }
    if (got) dispatch(slot, main);
    if (!got || read_failure) break;
  }
  {
    const std::lock_guard lock(mutex_);
    input_ended_ = true;
  }
  done_.notify_all();
  writer.join();
  stop();
  if (answer_failure_) std::rethrow_exception(answer_failure_);
  if (writer_stopped_) return false;
  for (const std::unique_ptr<RowAnswerer>& answerer : answerers_) main.take_in(*answerer);
  if (read_failure) std::rethrow_exception(read_failure);
  return true;
}

bool ParallelRows::run_table(CsvReader& reader, std::size_t column, BlockSize size, RowAnswerer& main,
                             BlockOutput& out, BlockOutput& diagnostics) {
  if (main.table_width() == 0) {
    const std::uint64_t too_long_before = main.counts().too_long_rows;
    if (!main.answer_csv_rows(reader, column, out.buffer(), diagnostics.buffer(), BlockOutput::kFlushAt)) return true;
    if (!write_after_row(out, diagnostics, main.counts().too_long_rows != too_long_before)) return false;
  }
  TableBlocks blocks(reader, main.table_records(), column, size);
  return run(blocks, main, out, diagnostics);
}

}  // namespace pevro::cli
