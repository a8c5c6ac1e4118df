// pevro-data merge and diff in process, on generated inputs: a 517,000-prefix
// phone.dat merged over the default set (the build's data/pevro.dat), and
// two 500,000-record data files a generated update apart. Each iteration
// does what the command does between reading its files and writing its
// output: every source through its format's reader, the merge or the diff,
// and the output's bytes (the data file to /dev/null, the diff's CSV).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <map>

#include "bench_data.h"
#include "compare/answer_diff.h"
#include "compare/change_tables.h"
#include "compare/shown_answers.h"
#include "compare/source_merge.h"
#include "datafile/answered_keys.h"
#include "datafile/range_writer.h"
#include "import/formats.h"
#include "merge_inputs.h"
#include "output_file.h"
#include "string_source.h"

namespace pevro::bench {
namespace {

const std::string& default_set() {
  static const std::string bytes = [] {
    std::ifstream in(PEVRO_BENCH_DEFAULT_DATA, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

// The largest resident size the process has had, which the benchmark run
// alone (--benchmark_filter) makes the figure of that benchmark and its
// inputs.
void count_peak_memory(benchmark::State& state) {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

tools::ImportResult read_as(std::string_view format, const std::string& bytes) {
  tools::BytesInput input(bytes);
  tools::Result<tools::ImportResult> read = tools::import_format_named(format)->read(input, {});
  if (!read) throw std::runtime_error(read.failure().message);
  return std::move(*read);
}

void BM_MergePhoneDatOverDefault(benchmark::State& state) {
  if (default_set().empty()) {
    state.SkipWithError("no default set at " PEVRO_BENCH_DEFAULT_DATA " (build the default_data target)");
    return;
  }
  const std::string phonedat = generated_phonedat(default_set(), static_cast<int>(state.range(0)));
  std::size_t records = 0;
  for (auto _ : state) {
    const tools::ImportResult mine = read_as("phonedat", phonedat);
    const tools::ImportResult ours = read_as("data", default_set());
    const tools::ImportResult* sources[] = {&mine, &ours};
    const tools::MergedData merged = tools::merge_sources(sources, {});
    OutputFile out("/dev/null");
    if (!tools::write_data_file(out, merged.ranges, merged.regions)) state.SkipWithError("write failed");
    records = merged.ranges.size();
  }
  state.counters["records_out"] = static_cast<double>(records);
  state.counters["phonedat_MB"] = static_cast<double>(phonedat.size()) / 1e6;
  count_peak_memory(state);
}

void BM_DiffDataFiles(benchmark::State& state) {
  const std::string old_file = bench_file_text(static_cast<int>(state.range(0)), false);
  const std::string new_file = bench_file_text(static_cast<int>(state.range(0)), true);
  std::size_t changes = 0;
  std::size_t csv_bytes = 0;
  for (auto _ : state) {
    StringSource old_source(old_file);
    StringSource new_source(new_file);
    const tools::ImportResult old_set = tools::shown_answers(*tools::read_data_file_answers(old_source));
    const tools::ImportResult new_set = tools::shown_answers(*tools::read_data_file_answers(new_source));
    const tools::AnswerDiff diff = tools::diff_answers(old_set, new_set);
    csv_bytes = tools::diff_csv(diff, old_set, new_set).size();
    changes = diff.changes.size();
  }
  state.counters["change_ranges"] = static_cast<double>(changes);
  state.counters["csv_MB"] = static_cast<double>(csv_bytes) / 1e6;
  count_peak_memory(state);
}

BENCHMARK(BM_MergePhoneDatOverDefault)->Arg(517'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffDataFiles)->Arg(500'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pevro::bench
