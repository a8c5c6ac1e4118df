// Any bytes as a data file and a key: the command line's first-match index
// answers exactly what a fresh scan answers, region bytes included, for the
// given key and for every key at or next to a number written in the file;
// so does the library's Database, in its answers, fields and categories.
//
// Input layout: a control byte, four key bytes (little-endian), the file.
//   control bits 0-2: buffer size of the byte stream (2 .. 64 KiB)
//   control bits 3-4: largest read the file serves (1, 5, 128 or 64 KiB)
//   control bit 5:    a read fails half-way (EIO), at a point set by bits 6-7
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "indexed_lookup.h"
#include "region_fields.h"
#include "byte_stream.h"
#include "first_match_index.h"
#include "io_failure.h"
#include "fuzz_check.h"
#include "memory_files.h"
#include "number_query.h"
#include "reference_rules.h"

namespace {

using pevro::testing::Faults;
using pevro::testing::MemoryFiles;
using pevro::testing::MemorySource;

struct Scan {
  bool found = false;
  std::string region;
  std::optional<int> code;
  std::string message;
};

Scan fresh_scan(std::string_view file, const Faults& faults, std::size_t buffer, std::int32_t key) {
  MemorySource source(std::string(file), faults);
  pevro::ByteStream stream(source, buffer);
  Scan scan;
  try {
    scan.found = pevro::scan_for_key(stream, key, scan.region);
  } catch (const pevro::IoFailure& failure) {
    scan.code = failure.code();
    scan.message = failure.what();
  }
  return scan;
}

// Keys worth asking about: every number-looking token's value and its
// neighbours, where first-match boundaries lie.
std::set<std::int32_t> keys_near_tokens(std::string_view file) {
  std::set<std::int32_t> keys;
  std::size_t pos = 0;
  while (pos < file.size() && keys.size() < 96) {
    while (pos < file.size() && static_cast<unsigned char>(file[pos]) <= 0x20) ++pos;
    const std::size_t start = pos;
    while (pos < file.size() && static_cast<unsigned char>(file[pos]) > 0x20 && pos - start < 32) ++pos;
    if (pos == start) break;
    const std::int64_t v = pevro::reference::convert(file.substr(start, pos - start)).value;
    for (const std::int64_t k : {v - 1, v, v + 1}) keys.insert(pevro::reference::wrap32(k));
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::uint8_t control = data[0];
  const std::int32_t given_key = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(data[1]) | static_cast<std::uint32_t>(data[2]) << 8 |
      static_cast<std::uint32_t>(data[3]) << 16 | static_cast<std::uint32_t>(data[4]) << 24);
  const std::string_view file(reinterpret_cast<const char*>(data) + 5, size - 5);

  constexpr std::size_t kBuffers[] = {2, 3, 5, 16, 33, 64, 4096, 1 << 16};
  constexpr std::size_t kBlocks[] = {1, 5, 128, 1 << 16};
  const std::size_t buffer = kBuffers[control & 7];
  Faults faults;
  faults.block = kBlocks[(control >> 3) & 3];
  if (control & 32) {
    faults.fail_after = file.size() * ((control >> 6) & 3) / 4;
    faults.read_errno = EIO;
  }

  MemorySource source(std::string(file), faults);
  pevro::ByteStream stream(source, buffer);
  const pevro::FirstMatchIndex index = pevro::FirstMatchIndex::build(stream);

  std::set<std::int32_t> keys = keys_near_tokens(file);
  keys.insert(given_key);
  keys.insert(0);
  for (const std::int32_t key : keys) {
    const Scan scan = fresh_scan(file, faults, buffer, key);
    const pevro::FirstMatchIndex::Hit hit = index.find(key);
    if (scan.found) {
      FUZZ_CHECK(hit.region != pevro::FirstMatchIndex::kNoRegion);
      FUZZ_CHECK(index.region(hit.region) == scan.region);
    } else if (scan.code) {
      FUZZ_CHECK(hit.region == pevro::FirstMatchIndex::kNoRegion);
      FUZZ_CHECK(hit.failure != nullptr);
      FUZZ_CHECK(hit.failure->code() == *scan.code);
      FUZZ_CHECK(scan.message == hit.failure->what());
    } else {
      FUZZ_CHECK(hit.region == pevro::FirstMatchIndex::kNoRegion);
      FUZZ_CHECK(hit.failure == nullptr);
    }

    if (!faults.fail_after) {
      // The scan itself against the rules, byte for byte.
      const pevro::reference::ScanResult want = pevro::reference::scan(file, key);
      FUZZ_CHECK(scan.found == want.found);
      FUZZ_CHECK(scan.code.value_or(0) == want.failure);
      if (want.found) FUZZ_CHECK(scan.region == want.region);
    }
  }

  // The library over the same file: a number whose first seven digits are
  // the key gets the index's answer, its fields the region's decoded, or
  // the data error when the reading failed before it.
  if (!faults.fail_after) {
    MemorySource library_source(std::string(file), faults);
    const std::shared_ptr<const pevro::Database> db = pevro::detail::DatabaseAccess::make(
        std::make_unique<const pevro::detail::DatabaseState>(library_source, "fuzz.dat"));
    const std::span<const pevro::Answer> answers = db->answers();
    for (const std::int32_t key : keys) {
      if (key < 1'000'000 || key > 1'999'999) continue;
      const std::int64_t number = std::int64_t{key} * 10'000 + 4321;
      const pevro::Answer& answer = answers[db->code(number)];
      FUZZ_CHECK(db->code(std::to_string(number)) == db->code(number));
      const pevro::FirstMatchIndex::Hit hit = index.find(key);
      if (hit.region != pevro::FirstMatchIndex::kNoRegion) {
        FUZZ_CHECK(answer.outcome == pevro::Outcome::found);
        const pevro::RegionFields f = pevro::decoded_region_fields(index.region(hit.region));
        FUZZ_CHECK(answer.province == f.province && answer.city == f.city && answer.area_code == f.area_code &&
                   answer.card_type == f.card_type);
      } else {
        FUZZ_CHECK(answer.outcome == (hit.failure ? pevro::Outcome::data_error : pevro::Outcome::not_found));
      }
    }
    // Every code's fields are its categories' values.
    for (const pevro::AnswerColumn column : {pevro::AnswerColumn::province, pevro::AnswerColumn::city,
                                             pevro::AnswerColumn::area_code, pevro::AnswerColumn::card_type}) {
      const pevro::Categories c = db->categories(column);
      FUZZ_CHECK(c.codes.size() == answers.size());
      for (std::size_t code = 0; code < answers.size(); ++code) {
        const pevro::Answer& a = answers[code];
        const std::string_view field = column == pevro::AnswerColumn::province ? a.province
                                       : column == pevro::AnswerColumn::city   ? a.city
                                       : column == pevro::AnswerColumn::area_code ? a.area_code
                                                                               : a.card_type;
        FUZZ_CHECK(c.codes[code] < 0 ? field.empty() : c.values[static_cast<std::size_t>(c.codes[code])] == field);
      }
    }
    FUZZ_CHECK(db->info().clean == (index.tail_failure() == nullptr));
  }

  // The batch front end over the same index: a typed number whose first
  // seven digits are the key gets the index's answer.
  if (!faults.fail_after && given_key >= 1'000'000 && given_key <= 9'999'999) {
    MemoryFiles files(std::string(file), faults);
    const pevro::IndexedLookup batch(files);
    FUZZ_CHECK(files.counts.live == 0);
    const pevro::IndexedAnswer answer = batch.answer(std::to_string(given_key) + "0000");
    const pevro::FirstMatchIndex::Hit hit = index.find(given_key);
    if (hit.region != pevro::FirstMatchIndex::kNoRegion) {
      FUZZ_CHECK(!answer.failed() && answer.outcome == pevro::QueryOutcome::kFound);
      FUZZ_CHECK(batch.index().region(answer.region) == index.region(hit.region));
    } else if (hit.failure) {
      FUZZ_CHECK(answer.failed());
      FUZZ_CHECK(answer.failure->code() == hit.failure->code());
    } else {
      FUZZ_CHECK(!answer.failed() && answer.outcome == pevro::QueryOutcome::kNotFound);
    }
  }
  return 0;
}
