// The rules of check, one function each: given what was read, the finding
// it makes, if any. Messages are UTF-8 and say what a query does with the
// bytes, not only what is wrong with them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "check/finding.h"
#include "datafile/covered_keys.h"
#include "io_failure.h"
#include "range_reader.h"

namespace pevro::tools {

// One record as the query reads it, with the raw tokens and the lines they
// ended on.
struct RecordRead {
  NumberRead low;
  NumberRead high;
  std::string low_token;
  std::string high_token;  // empty when the file ended after the low bound
  std::uint64_t low_line = 0;
  std::uint64_t high_line = 0;
  std::string region;      // raw bytes, starting with the space after the high bound
  bool readable() const { return low.ok() && high.ok(); }
};

// A bound that does not read as a number (an error that fails queries), or
// that reads but is not written as plain decimal digits.
std::optional<Finding> bound_finding(const NumberRead& read, const std::string& token, std::uint64_t line,
                                     const char* which, bool failed_before);
std::optional<Finding> missing_high_bound(const RecordRead& r);
std::optional<Finding> spans_lines(const RecordRead& r);
std::optional<Finding> low_above_high(const RecordRead& r);
// Keys of the record that earlier records already answer for.
std::optional<Finding> covered_before(const RecordRead& r, const CoveredKeys::Overlap& overlap);
// A record longer than pevro-lookup reads (the row limit): its reading of
// the file stops there, as at a read error, though the window reads on.
std::optional<Finding> record_too_long(const RecordRead& r);
// Region bytes that are not GBK, else a region text that is not four fields.
std::optional<Finding> region_text_finding(const RecordRead& r);

// A UTF-8 byte order mark at the start of the file: the query reads it as
// part of the first low bound.
std::optional<Finding> byte_order_mark(const RecordRead& first);
// Bounds outside 1,000,000..9,999,999, where no typed number's key falls.
std::optional<Finding> not_a_prefix(const RecordRead& r);
// Region text that reads as UTF-8 rather than GBK.
std::optional<Finding> utf8_region_text(const RecordRead& r);
// An area code that is neither "未知" nor 0 and 2 or 3 digits.
std::optional<Finding> area_code_form(const RecordRead& r);

// Provinces by their short form, and how each was first written, so that one
// province written two ways ("北京" and "北京市") is reported once per way.
class ProvinceSpellings {
 public:
  std::optional<Finding> check(const RecordRead& r);

 private:
  struct Seen {
    std::string written;
    std::uint64_t line;
  };
  std::map<std::string, Seen> first_;       // short form -> first spelling
  std::map<std::string, bool> reported_;    // spellings already reported
};

// A CR not followed by LF: inside region text it joins lines or is dropped;
// between the numbers it is read as a space.
Finding lone_cr(std::uint64_t line, bool in_region, bool before_another_cr);
// Bytes after the 0x1A mark, which no query reads.
std::optional<Finding> after_eof_mark(std::uint64_t line, std::uint64_t bytes_after, bool text_after);
Finding read_error(std::uint64_t line, const IoFailure& failure);

}  // namespace pevro::tools
