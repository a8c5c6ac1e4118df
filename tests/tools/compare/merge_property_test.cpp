// merge and diff on random data files, against the window's own scan: a
// data file merged alone is the file re-written (what import writes of
// it), answers every key as the scan answers it, and diff finds nothing
// between the two.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "byte_stream.h"
#include "compare/answer_diff.h"
#include "compare/shown_answers.h"
#include "compare/source_merge.h"
#include "data_sets.h"
#include "datafile/answered_keys.h"
#include "gbk_text.h"
#include "import/data_file_reader.h"
#include "number_query.h"
#include "region_fields.h"
#include "string_source.h"
#include "test_files.h"

namespace pevro::tools {
namespace {

using pevro::testing::gbk;
using testing::lines_of;

// Texts in the default set's names, so that re-writing changes none.
const char* const kTexts[] = {"北京 北京 010 中国移动", "江苏 南京 025 中国移动", "未知 未知 未知 中国广电",
                              "广东 深圳 0755 未知",   "上海 上海 021 中国联通虚拟运营商"};

// Records around a few hundred keys, overlapping, unsorted, some reversed or
// hidden, some reaching below 1000000, with both line ends and blank lines.
std::string random_data_file(std::mt19937& rng) {
  std::uniform_int_distribution<int> records(1, 40), key(1379900, 1380300), width(0, 30), pick(0, 99);
  std::string file;
  const int n = records(rng);
  for (int i = 0; i < n; ++i) {
    std::int32_t low = key(rng);
    std::int32_t high = low + width(rng);
    const int shape = pick(rng);
    if (shape < 5) std::swap(low, high);
    if (shape >= 5 && shape < 8) low = 999990;
    if (shape == 8) high = low + 200000;
    file += std::to_string(low) + " " + std::to_string(high) + " " + gbk(kTexts[pick(rng) % std::size(kTexts)]);
    file += pick(rng) < 50 ? "\r\n" : "\n";
    if (pick(rng) < 10) file += "\r\n";
  }
  return file;
}

// The window's answer for a key: its four fields in UTF-8, or "" for none.
std::string scan_answer(const std::string& file, std::int32_t key) {
  pevro::testing::MemorySource source(file);
  ByteStream stream(source);
  std::string region;
  if (!scan_for_key(stream, key, region)) return "";
  const RegionFields f = split_region_text(region);
  return region_text(gbk_to_utf8(f.province), gbk_to_utf8(f.city), gbk_to_utf8(f.area_code),
                     gbk_to_utf8(f.card_type));
}

std::string merged_answer(const MergedData& merged, std::int32_t key) {
  for (const RangeLine& r : merged.ranges)
    if (r.low <= key && key <= r.high) return merged.regions[r.region];
  return "";
}

std::string file_of(const MergedData& merged) {
  std::string file;
  for (const RangeLine& r : merged.ranges)
    file += std::to_string(r.low) + " " + std::to_string(r.high) + " " + gbk(merged.regions[r.region]) + "\r\n";
  return file;
}

TEST(MergeProperty, AFileMergedAloneIsTheFileRewritten) {
  std::mt19937 rng(17);
  for (int round = 0; round < 300; ++round) {
    const std::string file = random_data_file(rng);
    SCOPED_TRACE(file);
    StringSource source(file);
    const Result<ImportResult> rewritten = import_data_file(source);
    ASSERT_TRUE(rewritten.ok()) << rewritten.failure().message;
    ASSERT_TRUE(rewritten->problems.empty());
    const ImportResult* sources[] = {&*rewritten};
    const MergedData merged = merge_sources(sources, {});
    EXPECT_EQ(lines_of(merged.ranges, merged.regions), lines_of(rewritten->ranges, rewritten->regions));

    for (std::int32_t key = 1000000 - 20; key <= 1380400; key = key < 1000010 ? key + 1 : std::max(key + 1, 1379890)) {
      const std::string expected = key < 1000000 ? "" : scan_answer(file, key);
      ASSERT_EQ(merged_answer(merged, key), expected) << "key " << key;
    }

    StringSource before_source(file);
    const ImportResult before = shown_answers(*read_data_file_answers(before_source));
    const std::string merged_file = file_of(merged);
    StringSource after_source(merged_file);
    const ImportResult after = shown_answers(*read_data_file_answers(after_source));
    EXPECT_TRUE(diff_answers(before, after).equal());
  }
}

}  // namespace
}  // namespace pevro::tools
