// A data file as queries see it: each key with the record that answers it,
// the first in file order that covers it, read by the core's range reader
// exactly as a query reads the file. merge and diff compare data sets
// prefix by prefix on this; a record's line stays with its keys so that
// what is wrong with it can be said by line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "common/failure.h"

namespace pevro::tools {

struct AnsweredRun {
  std::int32_t low;
  std::int32_t high;
  std::uint32_t region;  // index into DataFileAnswers::regions
  std::uint64_t line;    // where the record answering these keys starts
};

struct DataFileAnswers {
  // In key order, disjoint; runs of one record stay apart from those of the
  // next even where their texts are equal.
  std::vector<AnsweredRun> runs;
  // Region texts as the records hold them: GBK bytes from the space after
  // the high bound, once each.
  std::vector<std::string> regions;
  std::uint64_t records = 0;
  // Records that answer no key: earlier records cover all of theirs, or the
  // low bound is above the high.
  std::uint64_t hidden_records = 0;
  // The line of a 0x1A mark that ends the file for every query while text
  // follows it, or 0.
  std::uint64_t text_after_end_mark_line = 0;
};

// Reads `source` to its end, as a stream. Fails, with the line, at the
// first record whose bound does not read as a number and at a read error
// (queries stop there, and the records after it would be lost unsaid), and
// at a line longer than the row limit, which no record has.
Result<DataFileAnswers> read_data_file_answers(ByteSource& source);

}  // namespace pevro::tools
