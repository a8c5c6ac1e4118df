// A run's rows answered on several threads. Each of N threads takes its
// turn at the input, cutting one block of whole rows from it (row_blocks.h);
// answers the block with an answerer of its own resumed where the block
// starts; and takes its turn at the output, writing the block's output and
// messages in input order, at the rows where answering row by row would
// have written them. A block is read, answered and written on one thread,
// so its bytes stay in that core's cache: handing blocks from a reading
// thread to answering threads and on to a writing thread cost more in
// moving them between cores than the answering saved (and so did letting
// whichever thread finishes the block due write it, which spares a thread
// the wait for its turn but has it read another core's answers). While one thread
// waits for input (which a program feeding pevro-lookup may hold back until
// it has answers), the others answer and write the rows read before. So the
// bytes out, the messages with their line and row numbers, the counts, and
// what a reader that goes away (`| head -1`) sees are those of one thread.
//
// When the input pauses (a program that feeds the rows waits for their
// answers), every block cut before is written out and flushed as soon as
// it is written: by the thread at the input at once when all are written,
// else by the thread that writes the last of them.
//
// The run's own thread is one of the N. A thread that cannot be started
// (a limit on processes) leaves the rows to those that could, said in one
// line on standard error before any row is written.
//
// Memory is bounded whatever the input: at most N blocks are held at once,
// each BlockSize large (or one row of up to the row limit), with their
// answers.
//
// The rows a block's answer depends on beyond the block itself: a table's
// width and header, read before the blocks by the run's own answerer, and
// the encoding. Where the rows so far were ASCII and the encoding is not
// yet decided, a block that is not all ASCII may decide it, and the run's
// own answerer, whose encoding is that of every row before, answers it
// during the turn at the input; blocks are cut with the encoding decided
// so far.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "indexed_lookup.h"
#include "block_output.h"
#include "csv_reader.h"
#include "message_cap.h"
#include "row_answerer.h"
#include "row_blocks.h"

namespace pevro::cli {

// The cores this process may run on (its CPU affinity), at least 1.
unsigned usable_cores();

class ParallelRows {
 public:
  // `threads` answering threads (at least 1), each with an answerer made
  // with `settings`; the rows' lines reach standard error through `cap`
  // (none: all of them).
  ParallelRows(const IndexedLookup& lookup, const RowSettings& settings, unsigned threads, MessageCap* cap = nullptr);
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

  // The input's writer paused: called by the thread at the input, in its
  // turn, before its read waits. Every block cut so far is flushed once
  // written.
  void input_paused();

 private:
  // Where a block's rows ended in the block's own output and messages, and
  // whether each was refused for its length: where row by row would have
  // written out, the block's rows are written out too.
  using RowEnd = RowAnswerer::RowWatcher::RowEnd;
  struct RowEnds final : RowAnswerer::RowWatcher {
    void rows_answered(std::span<const RowEnd> more) override { ends.insert(ends.end(), more.begin(), more.end()); }
    std::vector<RowEnd> ends;
  };
  // A thread's block, from its turn at the input to its turn at the output.
  struct alignas(128) Slot {
    RowBlock block;
    RowAnswerer::Resume resume;
    std::string out;
    std::string diagnostics;
    RowEnds row_ends;
    std::exception_ptr failure;
  };

  // One thread's round of turns until the input has ended, or the output
  // stopped taking rows.
  void work(RowAnswerer& answerer, Slot& slot, RowAnswerer& main, BlockOutput& out, BlockOutput& diagnostics);
  // The turn at the input: cuts the next block into `slot`, answering it
  // with `main` when it may decide the encoding. False when there is none.
  bool take_block(Slot& slot, RowAnswerer& main, std::size_t& number, bool& answered);
  void answer(RowAnswerer& answerer, Slot& slot) const;
  // The turn at the output, once block `number - 1` is written. False when
  // the output stopped taking rows (or it is not this thread's to take).
  bool write_block(Slot& slot, std::size_t number, BlockOutput& out, BlockOutput& diagnostics);
  // Writes out both outputs' buffers, with output_mutex_ held and no block
  // being written; false when the output stopped taking rows.
  bool flush_outputs();
  // Moves a block's rows into the run's output up to each row after which
  // row by row would have written, and writes there. False when the output
  // stopped taking rows.
  bool write_rows(const Slot& slot, BlockOutput& out, BlockOutput& diagnostics);

  const IndexedLookup& lookup_;
  RowSettings settings_;
  MessageCap all_lines_;
  MessageCap& cap_;
  RowBlocks* blocks_ = nullptr;
  std::vector<Slot> slots_;
  // Each thread's answerer and block on cache lines of their own: a thread
  // writes its counts and its output's size row by row, and a line shared
  // with another thread's would go back and forth between their cores.
  struct alignas(128) ThreadAnswerer {
    ThreadAnswerer(const IndexedLookup& lookup, const RowSettings& settings) : answerer(lookup, settings) {}
    RowAnswerer answerer;
  };
  std::vector<std::unique_ptr<ThreadAnswerer>> answerers_;

  // The turn at the input.
  std::mutex input_mutex_;
  std::size_t cut_ = 0;           // blocks cut so far; guarded by input_mutex_
  bool input_ended_ = false;      // no block will be cut; guarded by input_mutex_
  std::exception_ptr read_failure_;  // guarded by input_mutex_

  // The turn at the output.
  std::mutex output_mutex_;
  std::condition_variable written_one_;
  std::size_t written_ = 0;  // blocks written so far; guarded by output_mutex_
  // The input paused after this many blocks were cut: the output is
  // flushed once they are written (0: no pause waits); guarded by
  // output_mutex_.
  std::size_t flush_after_ = 0;
  BlockOutput* out_ = nullptr;
  BlockOutput* diagnostics_ = nullptr;
  // The output took no more; changed with output_mutex_ held, and read
  // without it at the turn at the input.
  std::atomic<bool> writer_stopped_ = false;
  // What failed in answering or writing; set in a turn at the output, read
  // once every thread has ended.
  std::exception_ptr answer_failure_;
};

}  // namespace pevro::cli
