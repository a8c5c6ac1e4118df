#include "column_codes.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace pevro::python {
namespace {

// Rows answered at a time: their codes stay in the core's first-level cache
// between the lookup and the six columns' passes over them.
constexpr std::size_t kChunk = 4096;
// Fewer rows than this a thread are not worth starting one for.
constexpr std::size_t kRowsPerThread = 32768;

template <typename T>
void write_column(const std::int32_t* table, const AnswerCode* codes, std::size_t n, void* out, std::size_t at) {
  T* column = static_cast<T*>(out) + at;
  for (std::size_t i = 0; i < n; ++i) column[i] = static_cast<T>(table[codes[i]]);
}

struct ColumnTable {
  const std::int32_t* codes;
  std::size_t width;
};

void fill_rows(const Database& database, const BatchInput& in, const std::array<ColumnTable, kColumnCount>& tables,
               const CodeColumns& out, std::size_t begin, std::size_t end) {
  AnswerCode codes[kChunk];
  auto fixed = std::lower_bound(in.fixed.begin(), in.fixed.end(), begin,
                                [](const FixedRow& f, std::size_t row) { return f.row < row; });
  for (std::size_t at = begin; at < end; at += kChunk) {
    const std::size_t n = std::min(kChunk, end - at);
    const std::span<AnswerCode> chunk(codes, n);
    if (!in.texts.empty()) {
      database.lookup_codes(in.texts.subspan(at, n), chunk);
    } else {
      database.lookup_codes(in.numbers.subspan(at, n), chunk);
    }
    for (; fixed != in.fixed.end() && fixed->row < at + n; ++fixed) codes[fixed->row - at] = fixed->code;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      switch (tables[c].width) {
        case 1: write_column<std::int8_t>(tables[c].codes, codes, n, out[c], at); break;
        case 2: write_column<std::int16_t>(tables[c].codes, codes, n, out[c], at); break;
        default: write_column<std::int32_t>(tables[c].codes, codes, n, out[c], at); break;
      }
    }
  }
}

}  // namespace

std::size_t code_width(std::size_t categories) noexcept {
  // As pandas' coerce_indexer_dtype: int8 below 2**7 categories, int16
  // below 2**15, else int32 (a column never holds 2**31).
  if (categories < 128) return 1;
  if (categories < 32768) return 2;
  return 4;
}

void fill_code_columns(const Database& database, const BatchInput& in, unsigned threads, const CodeColumns& out) {
  std::array<ColumnTable, kColumnCount> tables;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    const Categories categories = database.categories(static_cast<AnswerColumn>(c));
    tables[c] = {categories.codes.data(), code_width(categories.values.size())};
  }
  const std::size_t parts =
      std::clamp<std::size_t>(in.rows / kRowsPerThread, 1, std::max<unsigned>(threads, 1));
  const std::size_t per_part = (in.rows + parts - 1) / parts;
  // Each slice is answered whole by one thread; the caller's own takes the
  // first, and any a thread could not be started for.
  std::vector<std::thread> started;
  std::vector<std::pair<std::size_t, std::size_t>> left;
  for (std::size_t part = 1; part < parts; ++part) {
    const std::size_t begin = std::min(in.rows, part * per_part);
    const std::size_t end = std::min(in.rows, begin + per_part);
    try {
      started.emplace_back([&, begin, end] { fill_rows(database, in, tables, out, begin, end); });
    } catch (const std::system_error&) {
      left.emplace_back(begin, end);
    }
  }
  fill_rows(database, in, tables, out, 0, std::min(in.rows, per_part));
  for (const auto& [begin, end] : left) fill_rows(database, in, tables, out, begin, end);
  for (std::thread& thread : started) thread.join();
}

}  // namespace pevro::python
