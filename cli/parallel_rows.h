// A run's rows answered on several threads. The run's own thread reads the
// input and cuts it into blocks of whole rows (row_blocks.h); N answering
// threads answer the blocks, each with an answerer of its own resumed where
// its block starts; a writing thread writes their output and messages in
// input order, at the rows where answering row by row would have written
// them, so that rows answered go out while the run's thread waits for more
// input (which a program feeding pevro-lookup may hold back until it has
// them). So the bytes out, the messages with their line and row numbers,
// the counts, and what a reader that goes away (`| head -1`) sees are
// those of one thread.
//
// Memory is bounded whatever the input: at most 2N + 1 blocks are in
// flight, each BlockSize large (or one row of up to the row limit), with
// their answers.
//
// The rows a block's answer depends on beyond the block itself: a table's
// width and header, read before the blocks by the run's own answerer, and
// the encoding. Where the rows so far were ASCII and the encoding is not
// yet decided, a block that is not all ASCII may decide it, and the run's
// own answerer, whose encoding is that of every row before, answers it on
// the run's thread; blocks are handed out with the encoding decided so far.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch_lookup.h"
#include "block_output.h"
#include "csv_reader.h"
#include "row_answerer.h"
#include "row_blocks.h"

namespace pevro::cli {

// The cores this process may run on (its CPU affinity), at least 1.
unsigned usable_cores();

class ParallelRows {
 public:
  // `threads` answering threads (at least 1), each with an answerer made
  // with `settings`.
  ParallelRows(const BatchLookup& lookup, const RowSettings& settings, unsigned threads);
  ~ParallelRows();
  ParallelRows(const ParallelRows&) = delete;
  ParallelRows& operator=(const ParallelRows&) = delete;

  // Answers every row `blocks` gives, which come after the rows `main` has
  // answered, writing to `out` and `diagnostics` as row by row does
  // (write_after_row). `main` takes in the other answerers' counts at the
  // end. Returns false when the output stopped taking rows (gone or
  // failed). Throws what reading the input throws, once every row read
  // before the failure is written as row by row would have written it.
  bool run(RowBlocks& blocks, RowAnswerer& main, BlockOutput& out, BlockOutput& diagnostics);
  // A table's rows after its header (if any), number in `column`: the first
  // row, which gives the table's width where no header did, answered by
  // `main` on this thread, the rest cut into blocks of `size`. As run().
  bool run_table(CsvReader& reader, std::size_t column, BlockSize size, RowAnswerer& main, BlockOutput& out,
                 BlockOutput& diagnostics);

 private:
  struct Slot {
    enum class State { kFree, kQueued, kDone };
    RowBlock block;
    RowAnswerer::Resume resume;
    std::string out;
    std::string diagnostics;
    std::vector<RowAnswerer::RowEnd> row_ends;
    std::exception_ptr failure;
    State state = State::kFree;  // guarded by mutex_
  };

  void answer_on_threads();
  void answer(RowAnswerer& answerer, Slot& slot) const;
  // Hands the block in the next slot out, or answers it here.
  void dispatch(Slot& slot, RowAnswerer& main);
  // The writing thread: each block's rows once answered, in input order,
  // until the input has ended and every block is written, or the output
  // stopped taking rows.
  void write_in_order(BlockOutput& out, BlockOutput& diagnostics);
  void stop();

  const BatchLookup& lookup_;
  RowSettings settings_;
  RowBlocks* blocks_ = nullptr;
  std::vector<Slot> slots_;
  std::size_t cut_ = 0;             // blocks cut so far; guarded by mutex_
  std::size_t written_ = 0;         // blocks written so far; guarded by mutex_
  bool input_ended_ = false;        // no block will be cut; guarded by mutex_
  bool writer_stopped_ = false;     // the output took no more; guarded by mutex_
  // What failed in answering or writing; set by the writing thread, read
  // once it has ended.
  std::exception_ptr answer_failure_;
  std::vector<std::unique_ptr<RowAnswerer>> answerers_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;  // a block answered or cut, or the input ended
  std::condition_variable free_;  // a block written
  std::deque<Slot*> queue_;  // guarded by mutex_
  bool stopping_ = false;    // guarded by mutex_
};

}  // namespace pevro::cli
