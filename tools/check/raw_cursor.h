// Walks a data file's raw bytes behind the range reader: counts lines,
// remembers the last bytes for token texts, and notices CRs without LF and
// the 0x1A mark, which the reader passes over without a trace.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "byte_source.h"
#include "byte_stream.h"
#include "check/finding.h"

namespace pevro::tools {

class RawCursor {
 public:
  using Emit = std::function<void(const Finding&)>;
  RawCursor(ByteSource& source, Emit emit) : stream_(source), emit_(std::move(emit)) {}

  void set_in_region(bool in_region) { in_region_ = in_region; }
  std::uint64_t line() const { return line_; }

  void advance_to(std::uint64_t target);
  // Reads what is left, and reports what lies after the 0x1A mark.
  void finish();
  // The token that ended at the current position and started at or after
  // `from`: at most kMaxNumberToken bytes, none of them whitespace.
  std::string token(std::uint64_t from) const;

 private:
  void take(const char* data, std::size_t n);

  ByteStream stream_;
  Emit emit_;
  std::array<char, 64> ring_{};
  std::uint64_t pos_ = 0;
  std::uint64_t line_ = 1;
  bool in_region_ = false;
  bool pending_cr_ = false;
  bool cr_in_region_ = false;
  std::uint64_t cr_line_ = 0;
  bool mark_seen_ = false;
  std::uint64_t mark_line_ = 0;
  std::uint64_t bytes_after_mark_ = 0;
  bool text_after_mark_ = false;
};

}  // namespace pevro::tools
