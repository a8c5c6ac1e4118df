// What check reports: one finding about one line of a data file, and where
// findings go as they are made.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace pevro::tools
