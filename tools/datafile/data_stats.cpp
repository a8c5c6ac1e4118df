#include "datafile/data_stats.h"

#include <algorithm>

#include "byte_stream.h"
#include "datafile/covered_keys.h"
#include "datafile/line_counting_source.h"
#include "datafile/mobile_prefixes.h"
#include "input_limits.h"
#include "io_failure.h"
#include "range_reader.h"
#include "region_fields.h"

namespace pevro::tools {

DataStats data_stats(ByteSource& source) {
  DataStats stats;
  LineCountingSource lines(source);
  ByteStream stream(lines, LineCountingSource::kStreamBuffer);
  RangeReader reader(stream);
  CoveredKeys covered;
  // Region texts repeat; their fields are decoded once each.
  struct Decoded {
    std::string province;
    std::string card_type;
    bool placed = false;
    bool has_card_type = false;
  };
  std::map<std::string, Decoded> decoded;
  RangeRecord record;
  std::uint64_t line = 1;  // of the record being read
  try {
    while (!reader.at_end_of_records()) {
      line = lines.line_at(reader.offset());
      // pevro-lookup stops at a record longer than a row may be, as at a
      // read error: numbers past it are answered from no record.
      reader.read_record(record, kMaxRowBytes);
      if (record.failure != 0) {
        stats.stopped = from_io_failure(IoFailure(record.failure));
        stats.stopped->line = line;
        break;
      }
      ++stats.records;
      if (record.low > record.high) continue;
      auto [it, inserted] = decoded.try_emplace(record.region);
      Decoded& d = it->second;
      if (inserted) {
        RegionFields fields = decoded_region_fields(record.region);
        d.province = std::move(fields.province);
        d.card_type = std::move(fields.card_type);
        d.placed = SegmentCoverage::names_a_place(d.province, fields.city);
        d.has_card_type = SegmentCoverage::names_a_card_type(d.card_type);
      }
      std::int64_t mobile = 0;
      covered.add(record.low, record.high, 0, [&](std::int64_t a, std::int64_t b) {
        a = std::max<std::int64_t>(a, kFirstMobilePrefix);
        b = std::min<std::int64_t>(b, kLastMobilePrefix);
        if (a <= b) {
          mobile += b - a + 1;
          stats.segments.add(a, b, d.placed, d.has_card_type);
        }
      });
      if (mobile > 0) {
        stats.mobile_prefixes += mobile;
        stats.provinces[d.province] += mobile;
        stats.carriers[d.card_type] += mobile;
      }
    }
  } catch (const IoFailure& failure) {
    stats.stopped = from_io_failure(failure);
    stats.stopped->line = line;
  } catch (const LineTooLong& too_long) {
    stats.stopped = too_long.failure();
  }
  stats.covered_keys = covered.count();
  return stats;
}

}  // namespace pevro::tools
