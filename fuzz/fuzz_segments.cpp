// Any bytes as a segment table (pevro-data build --segments TABLE): the
// parser never fails hard, and whatever it keeps answers with a card type a
// data file can hold.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "dataset/segment_table.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  std::vector<pevro::tools::Failure> bad_lines;
  const pevro::tools::SegmentTable table = pevro::tools::SegmentTable::parse(in, bad_lines);

  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  FUZZ_CHECK(table.size() + bad_lines.size() <= lines);
  for (const pevro::tools::Failure& bad : bad_lines) FUZZ_CHECK(bad.line >= 1 && bad.line <= lines);

  // Prefixes spelled by the input's own digits, so that its entries are hit.
  std::vector<int> prefixes{1300000, 1349999, 1999999};
  int prefix = 0;
  int digits = 0;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    prefix = prefix * 10 + (c - '0');
    if (++digits == 7) {
      if (prefix >= 1000000) prefixes.push_back(prefix);
      prefix = 0;
      digits = 0;
    }
  }
  for (int p : prefixes) {
    const auto segment = table.find(p);
    const auto card_type = table.operator_for(p);
    FUZZ_CHECK(segment.has_value() == card_type.has_value());
    if (!segment) continue;
    FUZZ_CHECK(pevro::tools::is_plain_field(segment->card_type));
    FUZZ_CHECK(segment->card_type == *card_type);
  }
  return 0;
}
