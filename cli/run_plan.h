// A run of pevro-lookup as one resolved plan, made from the command line's
// words and checked before any row is read or any output touched: where
// the answers and the summary go and how (opened, never an input, never
// each other), where a workbook is made, the data file as searched for,
// the input opened and its encoding looked at, how rows are read and
// printed, the threads, and what is said on standard error. The run
// (batch_run.h) then only carries it out. Options say what the user typed;
// the plan says what will happen.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch_input.h"
#include "data_search.h"
#include "options.h"
#include "output_file.h"
#include "row_answerer.h"
#include "row_blocks.h"
#include "workbook_scratch.h"

namespace pevro::cli {

// A table's shape as the command line gives it.
struct TablePlan {
  std::size_t skip_rows = 0;
  bool header = false;
  // The number's column: a position from 1, or a header's name.
  std::size_t column_number = 1;
  std::optional<std::string> column_name;
};

struct RunPlan {
  explicit RunPlan(const Options& options);

  // Where the answers go: -o, or standard output; and how messages name it.
  std::optional<OutputFile> answers;
  std::string answers_name;
  // An Excel workbook instead of text, made where the path and folder say:
  // the answers' own file, or a scratch file copied out once whole.
  bool workbook = false;
  std::unique_ptr<WorkbookScratch> scratch;
  std::string workbook_path;
  std::string workbook_folder;
  bool bom = false;

  // The data file, as searched for (read once the run starts).
  SearchingDataFileSystem data_files;

  // The rows: the input, or the NUMBER arguments when there is none.
  std::unique_ptr<BatchInput> input;
  std::vector<std::string> numbers;
  std::optional<TablePlan> table;  // nothing: lines or arguments
  RowSettings rows;
  unsigned threads = 1;
  bool threads_given = false;  // --threads; else the cores, where threads gain
  BlockSize block_size;

  // What is said: the rows' lines (unless quiet), and the summary.
  bool quiet = false;
  bool summary_text = false;
  std::optional<OutputFile> summary_file;
};

// The plan for `options`, or nothing when the run must stop before it
// starts: the reason is then said on standard error, and `status` is the
// exit status to stop with.
std::unique_ptr<RunPlan> plan_run(const Options& options, int& status);

}  // namespace pevro::cli
