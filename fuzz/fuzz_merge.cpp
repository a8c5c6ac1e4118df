// Any bytes as each of one to three sources of pevro-data merge, each read
// in the format its bytes show: what merge writes covers exactly the keys
// the sources cover, each with the answer of the first source that covers
// it (with fill, that answer with 未知 fields taken from later sources), as
// sorted, disjoint, joined ranges of texts the data file's GBK holds, which
// read back as a data file give the same answers; the tallies add up; and
// the diff of the result with itself, or of a lone source with its merge,
// finds nothing.
//
// Input: a byte of flags (bit 0 fill, bits 1-2 the number of sources less
// one, 3 read as 2, bits 3-4 the size of the sources' reads: 64 KiB, 1, 7
// or 300 bytes, so that telling a format by its first bytes and reading on
// meet every edge), a 16-bit little-endian length for each source but the
// last, then the sources' bytes; what the lengths leave goes to the last.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compare/answer_diff.h"
#include "compare/change_tables.h"
#include "compare/source_merge.h"
#include "fuzz_check.h"
#include "gbk_text.h"
#include "import/data_file_reader.h"
#include "import/formats.h"
#include "import/read_ahead_input.h"
#include "string_source.h"

namespace {

using namespace pevro::tools;

// The region of the range of `ranges` covering `key`, or nullptr.
const std::string* answer(const ImportResult& set, std::int32_t key) {
  auto it = std::upper_bound(set.ranges.begin(), set.ranges.end(), key,
                             [](std::int32_t k, const RangeLine& r) { return k < r.low; });
  if (it == set.ranges.begin()) return nullptr;
  --it;
  return key <= it->high ? &set.regions[it->region] : nullptr;
}

std::int64_t prefixes_of(const std::vector<RangeLine>& ranges) {
  std::int64_t n = 0;
  for (const RangeLine& r : ranges) n += std::int64_t{r.high} - r.low + 1;
  return n;
}

std::string data_file_of(const MergedData& merged) {
  std::string file;
  for (const RangeLine& range : merged.ranges) {
    std::string gbk;
    FUZZ_CHECK(pevro::utf8_to_gbk(merged.regions[range.region], gbk));
    file += std::to_string(range.low) + " " + std::to_string(range.high) + " " + gbk + "\r\n";
  }
  return file;
}

// The first source's answer for the key, each 未知 field of it possibly
// filled from a later source.
bool filled_answer_fits(const std::vector<ImportResult>& sources, std::int32_t key, const std::string& written) {
  const std::array<std::string_view, 4> w = region_fields(written);
  const std::string* first = nullptr;
  for (const ImportResult& s : sources)
    if ((first = answer(s, key))) break;
  FUZZ_CHECK(first != nullptr);
  const std::array<std::string_view, 4> f = region_fields(*first);
  for (std::size_t i = 0; i < 4; ++i) {
    if (w[i] == f[i]) continue;
    if (f[i] != "未知") return false;
    bool from_later = false;
    for (const ImportResult& s : sources)
      if (const std::string* a = answer(s, key)) from_later = from_later || region_fields(*a)[i] == w[i];
    if (!from_later) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool fill = data[0] & 1;
  const std::size_t count = std::min<std::size_t>(((data[0] >> 1) & 3) + 1, 3);
  constexpr std::size_t kBlocks[] = {std::size_t{1} << 16, 1, 7, 300};
  const std::size_t block = kBlocks[(data[0] >> 3) & 3];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string_view> bytes;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (rest.size() < 2) return 0;
    const std::size_t length = static_cast<unsigned char>(rest[0]) | static_cast<unsigned char>(rest[1]) << 8;
    rest.remove_prefix(2);
    bytes.push_back(rest.substr(0, length));
    rest.remove_prefix(std::min(length, rest.size()));
  }
  bytes.push_back(rest);

  std::vector<ImportResult> sources;
  for (std::string_view b : bytes) {
    BytesInput input(std::string(b), "source", block);
    ReadAheadInput ahead(input);
    Result<ImportResult> read = import_format_of(ahead).read(ahead, {});
    if (!read) return 0;
    sources.push_back(std::move(*read));  // rows with problems left out, as --skip-bad leaves them
  }
  std::vector<const ImportResult*> pointers;
  for (const ImportResult& s : sources) pointers.push_back(&s);
  const MergedData merged = merge_sources(pointers, MergeOptions{.fill = fill, .keep_differences = true});

  // Sorted, disjoint, joined 7-digit prefixes with plain, GBK-held texts.
  for (std::size_t i = 0; i < merged.ranges.size(); ++i) {
    const RangeLine& r = merged.ranges[i];
    FUZZ_CHECK(r.low >= 1000000 && r.low <= r.high && r.high <= 9999999);
    if (i > 0) {
      FUZZ_CHECK(merged.ranges[i - 1].high < r.low);
      FUZZ_CHECK(!(merged.ranges[i - 1].high + 1 == r.low && merged.ranges[i - 1].region == r.region));
    }
  }

  // Every key a source covers, and no other, with the first source's answer.
  std::int64_t gave = 0;
  for (std::size_t s = 0; s < sources.size(); ++s) {
    const SourceTally& t = merged.tallies[s];
    FUZZ_CHECK(t.gave + t.covered_before == prefixes_of(sources[s].ranges));
    FUZZ_CHECK(t.same + t.knows_less <= t.covered_before);
    gave += t.gave;
  }
  FUZZ_CHECK(gave == prefixes_of(merged.ranges));
  for (const ImportResult& s : sources) {
    for (const RangeLine& r : s.ranges) {
      for (const std::int32_t key : {r.low, r.high}) {
        const std::string* written = nullptr;
        for (const RangeLine& m : merged.ranges)
          if (m.low <= key && key <= m.high) written = &merged.regions[m.region];
        FUZZ_CHECK(written != nullptr);
        if (fill) {
          FUZZ_CHECK(filled_answer_fits(sources, key, *written));
        } else {
          const std::string* first = nullptr;
          for (const ImportResult& earlier : sources)
            if ((first = answer(earlier, key))) break;
          FUZZ_CHECK(first && *first == *written);
        }
      }
    }
  }

  // Written out and read back as a data file: the same answers, all usable.
  ImportResult as_written;
  as_written.ranges = merged.ranges;
  as_written.regions = merged.regions;
  const std::string written = data_file_of(merged);
  pevro::StringSource written_source(written);
  const Result<ImportResult> read_back = import_data_file(written_source);
  FUZZ_CHECK(read_back.ok() && read_back->problems.empty());
  FUZZ_CHECK(diff_answers(as_written, *read_back).equal());
  if (sources.size() == 1 && !fill) FUZZ_CHECK(diff_answers(sources[0], as_written).equal());

  const std::string report = merge_report_csv(merged, std::vector<std::string>(sources.size(), "s"));
  FUZZ_CHECK(std::count(report.begin(), report.end(), '\n') >= static_cast<std::ptrdiff_t>(merged.differences.size()));
  return 0;
}
