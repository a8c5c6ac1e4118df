// Reads a data file the way a query does and reports, by line, everything
// that makes queries fail or answer differently from what the file seems to
// say.
#pragma once

#include <cstdint>

#include "byte_source.h"
#include "check/finding.h"

namespace pevro::tools {

struct CheckSummary {
  std::uint64_t records = 0;
  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;
};

// `records` reads the file as the query does; `raw` is a second, independent
// view of the same bytes, used for line numbers, token texts and the bytes a
// query never looks at (after a 0x1A). A read error is reported as a finding
// of kind "read_error" and ends the check.
CheckSummary check_data(ByteSource& records, ByteSource& raw, FindingSink& sink);

}  // namespace pevro::tools
