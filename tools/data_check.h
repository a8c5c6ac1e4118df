// Reads a data file the way a query does and reports, by line, everything
// that makes queries fail or answer differently from what the file seems to
// say.
#pragma once

#include <cstdint>
#include <string>

#include "byte_source.h"

namespace pevro::tools {

struct Finding {
  enum class Severity { kError, kWarning };
  Severity severity = Severity::kError;
  std::string kind;     // stable name for machines, e.g. "invalid_number"
  std::uint64_t line = 0;
  std::string message;  // UTF-8
  std::string token;    // the offending number token (UTF-8), if any
  int code = 0;         // the I/O code a query fails with, if any
};

class FindingSink {
 public:
  virtual ~FindingSink() = default;
  virtual void report(const Finding& finding) = 0;
};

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
