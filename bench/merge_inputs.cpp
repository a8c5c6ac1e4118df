#include "merge_inputs.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

#include "bench_data.h"
#include "datafile/mobile_prefixes.h"
#include "datafile/range_writer.h"
#include "import/data_file_reader.h"
#include "import/phonedat_file.h"
#include "string_source.h"

namespace pevro::bench {
namespace {

using tools::PhoneDatRow;

constexpr std::int32_t kBlock = 1'000;   // prefixes a place is given in, as operators hand them out
constexpr std::int32_t kRun = 100;       // prefixes that move to another place together
constexpr int kMovedPerMille = 40;       // runs whose place a newer file gives differently
constexpr int kOtherCardPerMille = 10;   // runs whose card type it gives differently

std::uint8_t card_code(std::string_view name) {
  for (std::uint8_t code = 1; code <= 8; ++code)
    if (tools::phonedat_card_type(code) == name) return code;
  return 3;  // satellite and emergency blocks: 中国电信's network
}

}  // namespace

std::string generated_phonedat(const std::string& default_set, int prefixes) {
  StringSource source(default_set);
  const tools::Result<tools::ImportResult> read = tools::import_data_file(source);
  if (!read || read->ranges.empty()) throw std::runtime_error("the default set does not read");
  const tools::ImportResult& set = *read;

  // The default set's answer for every mobile prefix, and its places.
  constexpr std::int32_t kFirst = tools::kFirstMobilePrefix;
  constexpr std::int32_t kNone = -1;
  std::vector<std::int32_t> answer(tools::kLastMobilePrefix - kFirst + 1, kNone);
  std::vector<std::array<std::string, 3>> places;
  std::vector<std::int32_t> place_of(set.regions.size(), kNone);
  for (std::size_t r = 0; r < set.regions.size(); ++r) {
    const auto f = tools::region_fields(set.regions[r]);
    if (f[0] == "未知") continue;
    place_of[r] = static_cast<std::int32_t>(places.size());
    places.push_back({std::string(f[0]), std::string(f[1]), std::string(f[2])});
  }
  for (const tools::RangeLine& range : set.ranges)
    for (std::int32_t p = std::max(range.low, kFirst); p <= std::min(range.high, tools::kLastMobilePrefix); ++p)
      answer[static_cast<std::size_t>(p - kFirst)] = static_cast<std::int32_t>(range.region);

  std::vector<std::int32_t> blocks;
  for (std::int32_t start = kFirst; start <= tools::kLastMobilePrefix; start += kBlock)
    if (answer[static_cast<std::size_t>(start - kFirst)] != kNone) blocks.push_back(start);
  std::mt19937 rng(static_cast<unsigned>(prefixes));
  // Blocks in random order until there are enough prefixes; a block the
  // default set covers only in part gives fewer than 1,000.
  std::shuffle(blocks.begin(), blocks.end(), rng);

  std::uniform_int_distribution<int> per_mille(0, 999);
  std::uniform_int_distribution<std::size_t> any_place(0, places.size() - 1);
  std::uniform_int_distribution<int> any_card(1, 8);
  std::vector<PhoneDatRow> entries;
  entries.reserve(static_cast<std::size_t>(prefixes));
  for (const std::int32_t start : blocks) {
    if (static_cast<int>(entries.size()) >= prefixes) break;
    // Where the default set has no place, the newer file places the block.
    const std::size_t block_place = any_place(rng);
    for (std::int32_t run = start; run < start + kBlock; run += kRun) {
      const bool moved = per_mille(rng) < kMovedPerMille;
      const bool other_card = per_mille(rng) < kOtherCardPerMille;
      const std::size_t run_place = any_place(rng);
      const std::uint8_t run_card = static_cast<std::uint8_t>(any_card(rng));
      for (std::int32_t p = run; p < run + kRun && static_cast<int>(entries.size()) < prefixes; ++p) {
        const std::int32_t region = answer[static_cast<std::size_t>(p - kFirst)];
        if (region == kNone) continue;
        const auto f = tools::region_fields(set.regions[static_cast<std::size_t>(region)]);
        const std::int32_t own = place_of[static_cast<std::size_t>(region)];
        const auto& place = places[moved ? run_place : own != kNone ? static_cast<std::size_t>(own) : block_place];
        entries.push_back(PhoneDatRow{.prefix = p,
                                        .card_type = other_card ? run_card : card_code(f[3]),
                                        .province = place[0],
                                        .city = place[1],
                                        .zip = "000000",
                                        .area_code = place[2]});
      }
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const PhoneDatRow& a, const PhoneDatRow& b) { return a.prefix < b.prefix; });
  return tools::write_phonedat("2025", entries);
}

void write_merge_input(const std::string& folder, const std::string& default_set_path, int prefixes, int records) {
  std::filesystem::create_directories(folder);
  std::ifstream in(default_set_path, std::ios::binary);
  const std::string default_set{std::istreambuf_iterator<char>(in), {}};
  if (default_set.empty()) throw std::runtime_error("cannot read the default set " + default_set_path);
  write_text(folder + "/phone.dat", generated_phonedat(default_set, prefixes));
  write_text(folder + "/old.dat", bench_file_text(records, false));
  write_text(folder + "/new.dat", bench_file_text(records, true));
}

}  // namespace pevro::bench
