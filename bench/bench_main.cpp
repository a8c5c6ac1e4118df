// Speed of the window's scan against the floor of reading the file at all,
// of the command line's index against libphonenumber's geocoder, and of the
// command line's whole work per row.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <random>
#include <vector>

#include "indexed_lookup.h"
#include "bench_data.h"
#include "byte_stream.h"
#include "csv_reader.h"
#include "data_file.h"
#include "first_match_index.h"
#include "number_query.h"
#include "row_answerer.h"
#include "string_source.h"
#include "xlsx_sink.h"

#ifdef PEVRO_BENCH_MERGE
#include "merge_inputs.h"
#endif

#ifdef PEVRO_BENCH_GEOCODER
#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>
#endif

namespace pevro::bench {
namespace {

const std::vector<std::int64_t> kRecordCounts = {10'000, 100'000, 500'000};
// The scan and its floor get more sizes, so the plot shows how cost grows.
const std::vector<std::int64_t> kScanRecordCounts = {10'000, 50'000, 100'000, 250'000, 500'000};

class SilentWindow final : public QueryServices {
 public:
  explicit SilentWindow(std::string input) : input_(std::move(input)) {}
  std::string input_text() override { return input_; }
  void select_and_focus_input() override {}
  void show_message(std::string_view, std::string_view) override {}
  void show_result(std::string_view p, std::string_view, std::string_view, std::string_view) override {
    benchmark::DoNotOptimize(p.data());
  }

 private:
  std::string input_;
};

void BM_ScanNotFound(benchmark::State& state) {
  const BenchFile& file = bench_file(static_cast<int>(state.range(0)));
  PosixDataFileSystem files(file.folder);
  SilentWindow window(std::to_string(kUncoveredKey));
  for (auto _ : state) {
    if (run_number_query(window, files) != QueryOutcome::kNotFound) state.SkipWithError("key was covered");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
  state.counters["records"] = static_cast<double>(state.range(0));
}

// The least any scan can cost: open, read every block, find every line end.
void BM_LineCountBaseline(benchmark::State& state) {
  const BenchFile& file = bench_file(static_cast<int>(state.range(0)));
  std::vector<char> buffer(ByteStream::kDefaultBufferSize);
  for (auto _ : state) {
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t lines = 0;
    ssize_t got;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
      const char* p = buffer.data();
      const char* const end = p + got;
      while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) {
        ++lines;
        ++p;
      }
    }
    ::close(fd);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}

void BM_IndexBuild(benchmark::State& state) {
  const BenchFile& file = bench_file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto source = open_data_file(file.path);
    ByteStream stream(*source);
    const FirstMatchIndex index = FirstMatchIndex::build(stream);
    benchmark::DoNotOptimize(index.run_count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_IndexLookup(benchmark::State& state) {
  const BenchFile& file = bench_file(static_cast<int>(state.range(0)));
  const auto source = open_data_file(file.path);
  ByteStream stream(*source);
  const FirstMatchIndex index = FirstMatchIndex::build(stream);
  // A million keys, so that the lookups meet the index as a batch does:
  // spread over all of it, not a few thousand entries kept in cache.
  constexpr std::size_t kKeys = 1 << 20;
  std::mt19937 rng(1);
  std::vector<std::int32_t> keys(kKeys);
  for (auto& key : keys) key = file.covered_keys[rng() % file.covered_keys.size()];
  std::size_t i = 0;
  for (auto _ : state) {
    const FirstMatchIndex::Hit hit = index.find(keys[i++ & (kKeys - 1)]);
    benchmark::DoNotOptimize(hit.region);
  }
  state.SetItemsProcessed(state.iterations());
}

// pevro-lookup's work per input row without the pipes: rows split from a
// buffer, answered, printed into an output block that is dropped whenever
// it reaches the 1 MiB the program writes at a time.
constexpr int kBatchRecords = 500'000;
constexpr std::size_t kOutputBlock = 1 << 20;

struct BatchSetup {
  explicit BatchSetup(const BenchFile& file) : files(file.folder), lookup(files) {}
  PosixDataFileSystem files;
  IndexedLookup lookup;
};

const BatchSetup& batch_setup() {
  static const BatchSetup setup(bench_file(kBatchRecords));
  return setup;
}

void finish_batch(benchmark::State& state, std::size_t out_bytes) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["ns_per_row"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["out_bytes"] = static_cast<double>(out_bytes);
}

// Counts and drops a full output block, as writing it out would empty it.
void drop_full_block(std::string& out, std::size_t& out_bytes) {
  if (out.size() < kOutputBlock) return;
  out_bytes += out.size();
  out.clear();
}

void BM_BatchAnswerTsv(benchmark::State& state) {
  const BatchSetup& setup = batch_setup();
  const std::string input = batch_numbers(bench_file(kBatchRecords), static_cast<int>(state.range(0)));
  std::string out, diagnostics;
  out.reserve(kOutputBlock + (1 << 16));
  std::size_t out_bytes = 0;
  for (auto _ : state) {
    cli::RowAnswerer answerer(setup.lookup, cli::RowSettings{});
    out_bytes = 0;
    // As pevro-lookup takes standard input's lines, a block at a time.
    cli::TextLines lines(input);
    while (answerer.answer_next(lines, out, diagnostics, kOutputBlock)) drop_full_block(out, out_bytes);
    out_bytes += out.size();
    out.clear();
    if (!diagnostics.empty()) state.SkipWithError("a row was refused");
  }
  finish_batch(state, out_bytes);
}

// The floor under BM_BatchAnswerTsv: its bytes moved and nothing else, the
// input read through a 1 MiB block and an output of the size it writes
// copied out 1 MiB at a time, as a program that only moved them would.
void BM_MemcpyBaseline(benchmark::State& state) {
  const BatchSetup& setup = batch_setup();
  const std::string input = batch_numbers(bench_file(kBatchRecords), static_cast<int>(state.range(0)));
  std::string output;
  {
    cli::RowAnswerer answerer(setup.lookup, cli::RowSettings{});
    std::string diagnostics;
    cli::TextLines lines(input);
    while (answerer.answer_next(lines, output, diagnostics, SIZE_MAX)) {
    }
  }
  std::string block(kOutputBlock, '\0');
  const auto move_through_block = [&](const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += kOutputBlock) {
      const std::size_t n = std::min(kOutputBlock, bytes.size() - at);
      std::memcpy(block.data(), bytes.data() + at, n);
      benchmark::ClobberMemory();
    }
  };
  for (auto _ : state) {
    move_through_block(input);
    move_through_block(output);
  }
  finish_batch(state, output.size());
}

// As `pevro-lookup --csv --column 2` reads standard input: numbers read as
// written, the table as wide as its first row (set_minimum_width(2)).
cli::RowSettings csv_column_two() {
  return cli::RowSettings{.format = cli::Format::kCsv, .normalize = true, .encoding = InputEncoding::kAuto};
}

void BM_BatchAnswerCsv(benchmark::State& state) {
  const BatchSetup& setup = batch_setup();
  const std::string input = batch_csv(bench_file(kBatchRecords), static_cast<int>(state.range(0)));
  std::string out, diagnostics;
  out.reserve(kOutputBlock + (1 << 16));
  std::size_t out_bytes = 0;
  for (auto _ : state) {
    cli::RowAnswerer answerer(setup.lookup, csv_column_two());
    answerer.set_minimum_width(2);
    StringSource source(input);
    CsvReader reader(source);
    cli::TableRows rows(reader);
    out_bytes = 0;
    // Quote-free lines a block at a time, anything else record by record.
    while (answerer.answer_next(rows, out, diagnostics, kOutputBlock, 1)) {
      drop_full_block(out, out_bytes);
    }
    out_bytes += out.size();
    out.clear();
    if (!diagnostics.empty()) state.SkipWithError("a row was refused");
  }
  finish_batch(state, out_bytes);
}

// The same rows as `pevro-lookup --xlsx --column 2 -o FILE` writes them: a
// workbook in a temporary folder, each 1 MiB block of rows turned into
// cells, the header the run makes for a table without one.
void BM_BatchAnswerXlsx(benchmark::State& state) {
  const BatchSetup& setup = batch_setup();
  const std::string input = batch_csv(bench_file(kBatchRecords), static_cast<int>(state.range(0)));
  // Beside the benchmark's data file, in its temporary folder.
  const std::filesystem::path folder = bench_file(kBatchRecords).folder;
  const std::string path = (folder / "out.xlsx").string();
  std::string out, diagnostics;
  out.reserve(kOutputBlock + (1 << 16));
  std::size_t out_bytes = 0;
  for (auto _ : state) {
    cli::RowSettings settings = csv_column_two();
    settings.name_headerless_columns = true;
    cli::RowAnswerer answerer(setup.lookup, settings);
    answerer.set_minimum_width(2);
    cli::XlsxSink workbook(path, folder.string(), ',', "out.xlsx", diagnostics);
    StringSource source(input);
    CsvReader reader(source);
    cli::TableRows rows(reader);
    out_bytes = 0;
    while (answerer.answer_next(rows, out, diagnostics, kOutputBlock, 1)) {
      if (out.size() < kOutputBlock) continue;
      workbook.write_block(out);
      out.clear();
    }
    workbook.write_block(out);
    out.clear();
    workbook.close();
    out_bytes = std::filesystem::file_size(path);
    if (!diagnostics.empty()) state.SkipWithError("a row was refused");
  }
  finish_batch(state, out_bytes);
}

BENCHMARK(BM_BatchAnswerTsv)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyBaseline)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchAnswerCsv)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchAnswerXlsx)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_ScanNotFound)->ArgsProduct({kScanRecordCounts})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineCountBaseline)->ArgsProduct({kScanRecordCounts})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild)->ArgsProduct({kRecordCounts})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexLookup)->ArgsProduct({kRecordCounts});

#ifdef PEVRO_BENCH_GEOCODER
// The peer: one zh_CN description of a random Chinese mobile number, as a
// geocoding library answers it.
void BM_GeocoderLookup(benchmark::State& state) {
  using i18n::phonenumbers::PhoneNumber;
  const i18n::phonenumbers::PhoneNumberOfflineGeocoder geocoder;
  const icu::Locale zh_cn("zh", "CN");
  const BenchFile& file = bench_file(500'000);
  std::mt19937 rng(1);
  std::vector<PhoneNumber> numbers(4096);
  for (auto& number : numbers) {
    number.set_country_code(86);
    number.set_national_number(static_cast<std::uint64_t>(file.covered_keys[rng() % file.covered_keys.size()]) *
                                   10000 + rng() % 10000);
  }
  // Warm its lazily loaded tables outside the timing.
  benchmark::DoNotOptimize(geocoder.GetDescriptionForNumber(numbers[0], zh_cn));
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string description = geocoder.GetDescriptionForNumber(numbers[i++ & 4095], zh_cn);
    benchmark::DoNotOptimize(description.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeocoderLookup);
#endif

}  // namespace
}  // namespace pevro::bench

// `pevro-bench --write-batch-input FOLDER RECORDS NUMBERS` writes the input
// for timing pevro-lookup end to end (see bench/cli_throughput.sh);
// `pevro-bench --write-merge-input FOLDER PREFIXES RECORDS` the inputs for
// timing pevro-data merge and diff (see bench/data_tools.sh); anything else
// runs the benchmarks.
int main(int argc, char** argv) {
  if (argc == 5 && std::string_view(argv[1]) == "--write-batch-input") {
    pevro::bench::write_batch_input(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    return 0;
  }
#ifdef PEVRO_BENCH_MERGE
  if (argc == 5 && std::string_view(argv[1]) == "--write-merge-input") {
    pevro::bench::write_merge_input(argv[2], PEVRO_BENCH_DEFAULT_DATA, std::atoi(argv[3]), std::atoi(argv[4]));
    return 0;
  }
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
