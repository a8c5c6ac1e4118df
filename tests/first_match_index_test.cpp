#include <gtest/gtest.h>

#include <random>
#include <string>

#include "byte_stream.h"
#include "first_match_index.h"
#include "io_failure.h"
#include "number_query.h"
#include "test_files.h"

namespace pevro {
namespace {

using testing::MemorySource;

FirstMatchIndex index_of(const std::string& bytes, std::size_t block = 1 << 16,
                         std::size_t buffer = ByteStream::kDefaultBufferSize) {
  MemorySource source(bytes, block);
  ByteStream stream(source, buffer);
  return FirstMatchIndex::build(stream);
}

// What the window's scan answers for `key`: the region, "" for not found, or
// "!code" for a failure.
std::string scan_answer(const std::string& bytes, std::int32_t key, std::size_t block = 1 << 16,
                        std::size_t buffer = ByteStream::kDefaultBufferSize) {
  MemorySource source(bytes, block);
  ByteStream stream(source, buffer);
  std::string region;
  try {
    return scan_for_key(stream, key, region) ? "=" + region : "";
  } catch (const IoFailure& failure) {
    return "!" + std::to_string(failure.code());
  }
}

std::string index_answer(const FirstMatchIndex& index, std::int32_t key) {
  const FirstMatchIndex::Hit hit = index.find(key);
  if (hit.region != FirstMatchIndex::kNoRegion) return "=" + std::string(index.region(hit.region));
  if (hit.failure) return "!" + std::to_string(hit.failure->code());
  return "";
}

TEST(FirstMatchIndexTest, FirstRecordInFileOrderWins) {
  const std::string file =
      "100 200 wide\r\n"
      "150 160 inside\r\n"      // fully shadowed
      "50 120 left\r\n"         // only 50..99 is its own
      "190 250 right\r\n"       // only 201..250
      "300 299 empty\r\n"       // low above high: covers nothing
      "-2147483648 -2147483640 min\r\n"
      "2147483640 2147483647 max\r\n";
  const FirstMatchIndex index = index_of(file);
  for (const std::int32_t key : {49, 50, 99, 100, 155, 200, 201, 250, 251, 299, 300, INT32_MIN, -2147483640,
                                 -2147483639, 2147483639, 2147483640, INT32_MAX, 0}) {
    EXPECT_EQ(index_answer(index, key), scan_answer(file, key)) << key;
  }
  EXPECT_EQ(index.record_count(), 7u);
}

TEST(FirstMatchIndexTest, KeysPastAMalformedRecordGetItsFailure) {
  const std::string file = "100 200 a\r\n300 3O0 bad\r\n250 400 late\r\n";
  const FirstMatchIndex index = index_of(file);
  EXPECT_EQ(index_answer(index, 150), "= a");
  EXPECT_EQ(index_answer(index, 350), "!106");
  EXPECT_EQ(index_answer(index, 50), "!106");
}

// Random files in the shapes that matter: overlaps, shadowed records, low
// above high, malformed tokens, blank lines, a missing last line end.
// `scale` spreads the bounds apart, so the keys no longer lie close together.
std::string random_file(std::mt19937& rng, std::int64_t scale = 1) {
  std::uniform_int_distribution<int> count(0, 12), bound(-5, 60), odd(0, 19);
  std::string file;
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    int low = bound(rng), high = low + bound(rng) / 4;
    if (odd(rng) == 0) std::swap(low, high);
    file += std::to_string(low * scale);
    file += odd(rng) == 0 ? "\r\n" : " ";
    file += odd(rng) == 0 ? "1x" : std::to_string(high * scale);
    file += " r" + std::to_string(i);
    if (odd(rng) == 0) file += "\r\n";
    if (i + 1 < n || odd(rng) < 10) file += "\r\n";
  }
  return file;
}

TEST(FirstMatchIndexTest, AgreesWithTheScanOnRandomFiles) {
  std::mt19937 rng(20261215);
  for (int round = 0; round < 2000; ++round) {
    const std::string file = random_file(rng);
    const FirstMatchIndex index = index_of(file);
    std::uint64_t covered = 0;
    for (std::int32_t key = -8; key <= 70; ++key) {
      ASSERT_EQ(index_answer(index, key), scan_answer(file, key)) << "key " << key << " file:\n" << file;
      covered += index.find(key).region != FirstMatchIndex::kNoRegion;
    }
    // Counted over a table a word at a time: any start and length.
    ASSERT_EQ(index.keys_covered(-8, 70), covered) << file;
    ASSERT_EQ(index.keys_covered(3, 2), 0u);
  }
}

// Far-apart bounds: the same answers where the index cannot keep a table.
TEST(FirstMatchIndexTest, AgreesWithTheScanOnWidelySpreadFiles) {
  std::mt19937 rng(1215);
  constexpr std::int64_t kScale = 10'000'000;
  for (int round = 0; round < 1000; ++round) {
    const std::string file = random_file(rng, kScale);
    const FirstMatchIndex index = index_of(file);
    for (std::int64_t step = -6; step <= 64; ++step) {
      for (const std::int64_t offset : {-1, 0, 1}) {
        const auto key = static_cast<std::int32_t>(step * kScale + offset);
        ASSERT_EQ(index_answer(index, key), scan_answer(file, key)) << "key " << key << " file:\n" << file;
      }
      // Over the runs, where there is no table: the keys of one step.
      const auto from = static_cast<std::int32_t>(step * kScale - 1);
      std::uint64_t covered = 0;
      for (std::int32_t key = from; key <= from + 2; ++key) covered += index.find(key).region != FirstMatchIndex::kNoRegion;
      ASSERT_EQ(index.keys_covered(from, from + 2), covered) << file;
    }
  }
}

// The scan passes over plain records in one sweep of the buffer and reads
// the rest by the full rules; where the buffer ends must not matter.
TEST(FirstMatchIndexTest, ScanAnswersTheSameWhateverTheBufferSize) {
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    std::string file = random_file(rng);
    if (round % 3 == 0) file.insert(file.size() / 2, "\x1A");
    for (std::int32_t key = -8; key <= 70; key += 3) {
      const std::string expected = scan_answer(file, key);
      for (const auto& [block, buffer] : {std::pair<std::size_t, std::size_t>{1, 2}, {3, 7}, {5, 33}}) {
        ASSERT_EQ(scan_answer(file, key, block, buffer), expected) << "key " << key << " file:\n" << file;
      }
    }
  }
}

// The index reads plain records in place, a buffer at a time, and the rest
// by the full rules; records cut by the buffer's end must read the same.
TEST(FirstMatchIndexTest, IndexAnswersTheSameWhateverTheBufferSize) {
  std::mt19937 rng(4096);
  for (int round = 0; round < 300; ++round) {
    std::string file = random_file(rng);
    if (round % 3 == 0) file.insert(file.size() / 2, "\x1A");
    if (round % 5 == 0) file.insert(file.size() / 3, "\r");
    const FirstMatchIndex whole = index_of(file);
    for (const auto& [block, buffer] : {std::pair<std::size_t, std::size_t>{1, 2}, {3, 7}, {5, 33}}) {
      const FirstMatchIndex cut = index_of(file, block, buffer);
      for (std::int32_t key = -8; key <= 70; ++key) {
        ASSERT_EQ(index_answer(cut, key), index_answer(whole, key)) << "key " << key << " file:\n" << file;
      }
    }
  }
}

TEST(FirstMatchIndexTest, ReadErrorBecomesTheTailFailure) {
  std::string file = "100 200 a\r\n" + std::string(100, ' ') + "300 400 b\r\n";
  MemorySource source(file, 16, 40, /*EIO*/ 5);
  ByteStream stream(source, 16);
  const FirstMatchIndex index = FirstMatchIndex::build(stream);
  EXPECT_EQ(index_answer(index, 150), "= a");
  ASSERT_NE(index.find(350).failure, nullptr);
  EXPECT_STREQ(index.find(350).failure->what(), "I/O error 5");
  // Where the reading stopped, for the message to name its line: right
  // after the text of the record it read, on line 1.
  EXPECT_FALSE(index.malformed_record_offset());
  EXPECT_EQ(index.read_end_offset(), std::optional<std::uint64_t>(9));
}

}  // namespace
}  // namespace pevro
