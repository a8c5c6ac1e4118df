// What a data file answers: how many records, how many keys and 7-digit
// mobile prefixes they answer for, and how those keys spread over provinces
// and card types. Counted as pevro-lookup's queries see the file: the first
// covering record wins, and nothing after the first malformed record, or
// one longer than the row limit (lookup/input_limits.h), is reached.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "byte_source.h"
#include "common/failure.h"
#include "datafile/segment_coverage.h"

namespace pevro::tools {

struct DataStats {
  std::uint64_t records = 0;          // records read before the end or the first failure
  // Why queries stop at record `records + 1` (a malformed record, a read
  // error, a line longer than any record), as the window shows it, with its
  // I/O code and the record's line; nothing when they read to the end. The
  // counts are of the records before it.
  std::optional<Failure> stopped;
  std::int64_t covered_keys = 0;      // distinct keys some record answers for
  std::int64_t mobile_prefixes = 0;   // of those, keys 1300000..1999999
  std::map<std::string, std::int64_t> provinces;  // UTF-8 province -> mobile prefixes
  std::map<std::string, std::int64_t> carriers;   // UTF-8 card type -> mobile prefixes
  SegmentCoverage segments;  // mobile prefixes with a place / a card type only
};

DataStats data_stats(ByteSource& source);

}  // namespace pevro::tools
