#include "run_plan.h"

#include <sys/stat.h>

#include "block_output.h"
#include "exit_status.h"
#include "number_normalizer.h"
#include "number_query.h"
#include "parallel_rows.h"

namespace pevro::cli {
namespace {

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

// Everything that can stop the run before a row is read or an output is
// touched, in the order a user meets them: a file given as a number, an
// output that is an input or another output, an output that cannot be
// opened, an input that cannot be read. Opens the outputs and the input;
// returns the status to stop with, or nothing.
std::optional<int> open_files(const Options& options, RunPlan& plan) {
  if (const std::optional<std::string> file = file_given_as_number(options)) {
    say("pevro-lookup: " + *file + " is a file, not a number: -i " + *file + " (or < " + *file +
        ") reads its lines\n");
    return kExitUsage;
  }
  const bool reads_input = options.numbers.empty();
  const std::string input_path = options.input_file.value_or("-");
  const std::string output_path = options.output_file.value_or("-");
  std::vector<RunFile> inputs;
  if (reads_input) inputs.push_back({input_path, input_path == "-" ? "standard input" : "the input " + input_path});
  if (const std::optional<std::string> data = plan.data_files.find_data_file()) {
    inputs.push_back({*data, "the data file " + *data});
  }
  std::vector<RunFile> outputs{{output_path, output_path == "-" ? "standard output" : "-o " + output_path}};
  if (options.summary_json_file) {
    const std::string& path = *options.summary_json_file;
    outputs.push_back({path, path == "-" ? "standard output" : "--summary-json " + path});
  }
  if (const std::optional<std::string> clash = find_file_clash(inputs, outputs)) {
    say("pevro-lookup: " + *clash + "\n");
    return kExitUsage;
  }

  // The outputs: a folder, a missing folder or one without permission is
  // refused before any work.
  try {
    plan.answers.emplace(output_path);
    if (options.summary_json_file) plan.summary_file.emplace(*options.summary_json_file);
    if (plan.workbook && plan.answers->kind() != OutputFile::Kind::kReplace) {
      plan.scratch = std::make_unique<WorkbookScratch>(temp_folder());
    }
  } catch (const OutputFailure& failure) {
    say(std::string("pevro-lookup: ") + failure.what() + "\n");
    return kExitOutputFailed;
  }
  try {
    if (reads_input) {
      plan.input = std::make_unique<BatchInput>(options.input_file, effective_encoding(options), options.csv,
                                                options.delimiter);
    }
  } catch (const InputRefused& refused) {
    say(std::string("pevro-lookup: ") + refused.what() + "\n");
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace

RunPlan::RunPlan(const Options& options) : data_files(data_search_places(options.data_file, "--data")) {}

std::unique_ptr<RunPlan> plan_run(const Options& options, int& status) {
  auto plan = std::make_unique<RunPlan>(options);
  plan->workbook = options.xlsx;
  plan->bom = options.bom;
  plan->numbers = options.numbers;
  plan->quiet = options.quiet;
  plan->summary_text = options.summary;
  if (const std::optional<int> stop = open_files(options, *plan)) {
    status = *stop;
    return nullptr;
  }
  const OutputFile& answers = *plan->answers;
  plan->answers_name = answers.kind() == OutputFile::Kind::kStandardOutput ? "standard output" : answers.path();
  if (plan->workbook) {
    // libxlsxwriter writes to a path: its descriptor's, through /proc.
    plan->workbook_path = "/proc/self/fd/" + std::to_string(plan->scratch ? plan->scratch->fd() : answers.fd());
    plan->workbook_folder = plan->scratch ? temp_folder() : folder_of(answers.target());
  }

  BatchInput* const input = plan->input.get();
  if (options.csv) {
    plan->table = TablePlan{.skip_rows = options.skip_rows,
                            .header = options.header,
                            .column_number = options.column_number,
                            .column_name = options.column_name};
  }
  plan->rows = RowSettings{
      .format = options.csv ? Format::kCsv : options.json ? Format::kJson : Format::kTsv,
      .normalize = reads_written_numbers(options),
      .encoding = input ? input->row_encoding() : effective_encoding(options),
      .from_utf16 = input && input->from_utf16(),
      .delimiter = input ? input->separator() : options.delimiter.value_or(','),
      .source = input ? input->name() : "stdin",
      .name_headerless_columns = options.xlsx && !options.header,
      .header_in_output = options.header_in_output,
      .undecoded_as_bytes = options.xlsx,
  };
  // Rows from the input only: NUMBER arguments are a handful.
  plan->threads = input ? options.threads.value_or(usable_cores()) : 1;
  plan->threads_given = options.threads.has_value();
  if (options.block_bytes) plan->block_size.bytes = *options.block_bytes;
  return plan;
}

}  // namespace pevro::cli
