// The library's lookups and open against what the programs do today: a
// million written numbers and a million integers through Database's batches,
// beside the same numbers read and looked up in the index the way
// pevro-lookup's rows are; and Database::open beside the index build.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench_data.h"
#include "byte_stream.h"
#include "data_file.h"
#include "first_match_index.h"
#include "number_normalizer.h"
#include "number_query.h"
#include "pevro/pevro.h"

namespace pevro::bench {
namespace {

constexpr int kRecords = 500'000;

struct Numbers {
  std::vector<std::string_view> texts;  // into `lines`
  std::vector<std::int64_t> values;
  std::string lines;
};

// batch_numbers(), as texts and as integers.
const Numbers& numbers(int count) {
  static Numbers n;
  if (!n.texts.empty()) return n;
  n.lines = batch_numbers(bench_file(kRecords), count);
  for (std::size_t at = 0; at < n.lines.size();) {
    const std::size_t end = n.lines.find('\n', at);
    n.texts.push_back(std::string_view(n.lines).substr(at, end - at));
    n.values.push_back(std::stoll(std::string(n.texts.back())));
    at = end + 1;
  }
  return n;
}

const FirstMatchIndex& index() {
  static const FirstMatchIndex built = [] {
    const auto source = open_data_file(bench_file(kRecords).path);
    ByteStream stream(*source);
    return FirstMatchIndex::build(stream);
  }();
  return built;
}

const Database& database() {
  static const std::shared_ptr<const Database> db = Database::open(bench_file(kRecords).path);
  return *db;
}

void per_number(benchmark::State& state, std::size_t count) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
  state.counters["ns_per_number"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Today's: each text read by the window's rule, as pevro-lookup's default
// mode reads a row of digits, and looked up in the index.
void BM_TypedReadAndIndexLookup(benchmark::State& state) {
  const Numbers& n = numbers(static_cast<int>(state.range(0)));
  const FirstMatchIndex& idx = index();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (const std::string_view text : n.texts) {
      const TypedNumber number = read_typed_number(text);
      sum += number.accepted ? idx.find(number.key).region : 0;
    }
    benchmark::DoNotOptimize(sum);
  }
  per_number(state, n.texts.size());
}

// Today's for a table's column: the written-number rules, then the key of
// the digits they give.
void BM_WrittenReadAndIndexLookup(benchmark::State& state) {
  const Numbers& n = numbers(static_cast<int>(state.range(0)));
  const FirstMatchIndex& idx = index();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (const std::string_view text : n.texts) {
      const NormalizedNumber number = normalize_written_number(text);
      sum += number.ok ? idx.find(read_typed_number(number.digits()).key).region : 0;
    }
    benchmark::DoNotOptimize(sum);
  }
  per_number(state, n.texts.size());
}

// A batch call over all the numbers, into answers or codes kept between
// iterations, as a caller that reuses its buffers has them.
template <typename Out, typename In, typename Call>
void batch(benchmark::State& state, const std::vector<In>& in, Call call) {
  std::vector<Out> out(in.size());
  for (auto _ : state) {
    call(database(), std::span<const In>(in), std::span<Out>(out));
    benchmark::DoNotOptimize(out.data());
  }
  per_number(state, in.size());
}

void BM_DatabaseLookupText(benchmark::State& state) {
  batch<Answer>(state, numbers(static_cast<int>(state.range(0))).texts,
                [](const Database& db, auto in, auto out) { db.lookup(in, out); });
}

void BM_DatabaseLookupInt64(benchmark::State& state) {
  batch<Answer>(state, numbers(static_cast<int>(state.range(0))).values,
                [](const Database& db, auto in, auto out) { db.lookup(in, out); });
}

void BM_DatabaseCodesText(benchmark::State& state) {
  batch<AnswerCode>(state, numbers(static_cast<int>(state.range(0))).texts,
                    [](const Database& db, auto in, auto out) { db.lookup_codes(in, out); });
}

void BM_DatabaseCodesInt64(benchmark::State& state) {
  batch<AnswerCode>(state, numbers(static_cast<int>(state.range(0))).values,
                    [](const Database& db, auto in, auto out) { db.lookup_codes(in, out); });
}

// The floor under the batches that write answers: a million answers
// copied from the database's table into the same reused vector, in the
// order the lookups would pick them, and nothing else.
void BM_AnswerWriteBaseline(benchmark::State& state) {
  const Numbers& n = numbers(static_cast<int>(state.range(0)));
  std::vector<AnswerCode> codes(n.values.size());
  database().lookup_codes(n.values, codes);
  const std::span<const Answer> answers = database().answers();
  std::vector<Answer> out(codes.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < codes.size(); ++i) out[i] = answers[codes[i]];
    benchmark::DoNotOptimize(out.data());
  }
  per_number(state, codes.size());
}

BENCHMARK(BM_TypedReadAndIndexLookup)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrittenReadAndIndexLookup)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseLookupText)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseLookupInt64)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseCodesText)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseCodesInt64)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerWriteBaseline)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Open against today's index build (BM_IndexBuild/N), on the same files.
void BM_DatabaseOpen(benchmark::State& state) {
  const BenchFile& file = bench_file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const std::shared_ptr<const Database> db = Database::open(file.path);
    benchmark::DoNotOptimize(db->info().records);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}
BENCHMARK(BM_DatabaseOpen)->Arg(10'000)->Arg(100'000)->Arg(500'000)->Unit(benchmark::kMillisecond);

#ifdef PEVRO_BENCH_DEFAULT_DATA
// The default data set: today's index build, and the library's open, which
// adds reading the file's facts and decoding every place.
void BM_IndexBuildDefault(benchmark::State& state) {
  for (auto _ : state) {
    const auto source = open_data_file(PEVRO_BENCH_DEFAULT_DATA);
    ByteStream stream(*source);
    const FirstMatchIndex built = FirstMatchIndex::build(stream);
    benchmark::DoNotOptimize(built.run_count());
  }
}
void BM_DatabaseOpenDefault(benchmark::State& state) {
  for (auto _ : state) {
    const std::shared_ptr<const Database> db = Database::open(PEVRO_BENCH_DEFAULT_DATA);
    benchmark::DoNotOptimize(db->info().records);
  }
}
BENCHMARK(BM_IndexBuildDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseOpenDefault)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace pevro::bench
