// Realistic data files for the benchmarks: sorted, disjoint, well-formed
// records with GBK region texts of typical length and CR LF line ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pevro::bench {

struct BenchFile {
  std::string folder;  // holds "pevro.dat"
  std::string path;
  std::vector<std::int32_t> covered_keys;  // one key inside each record
  std::uint64_t bytes = 0;
};

// Written once per record count into a temporary folder, reused by every
// benchmark in the run and removed at exit.
const BenchFile& bench_file(int records);

// `numbers` random 11-digit numbers that `file` covers, one a line.
std::string batch_numbers(const BenchFile& file, int numbers);
// The same numbers as the second of three CSV columns, as a spreadsheet
// export of customers has them: an id, the number, a date.
std::string batch_csv(const BenchFile& file, int numbers);

// The text of a file like bench_file(records); with `updated`, the same
// ranges after an update: one record in twenty with another region, one in
// two hundred gone.
std::string bench_file_text(int records, bool updated);

// Writes `text` to `path`; throws when it cannot.
void write_text(const std::string& path, const std::string& text);

// Writes the same kind of file, with `records` records, to `folder`/pevro.dat,
// and batch_numbers() and batch_csv() to `folder`/numbers.txt and
// `folder`/numbers.csv: the input for timing pevro-lookup as a whole.
void write_batch_input(const std::string& folder, int records, int numbers);

// A key that no record covers (above every range).
inline constexpr std::int32_t kUncoveredKey = 2'099'999'999;

}  // namespace pevro::bench
