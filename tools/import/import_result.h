// What every import format's reader gives: ranges ready to be written as a
// data file, the rows it left out and why, and what it changed on the way,
// so that no row is lost or rewritten unsaid.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/failure.h"
#include "datafile/range_writer.h"
#include "import/text_fields.h"

namespace pevro::tools {

struct ImportResult {
  std::vector<RangeLine> ranges;
  std::vector<std::string> regions;  // UTF-8, fields joined by spaces
  // Rows left out, in input order, each with its place: a line and column of
  // a table, or (phone.dat) "index entry N" in front of the message. Only
  // the first kKeptProblems are kept, so an endless input of bad rows costs
  // no more than they do; `unusable` counts them all.
  static constexpr std::size_t kKeptProblems = 1000;
  std::vector<Failure> problems;
  std::uint64_t unusable = 0;
  std::uint64_t rows = 0;            // data rows read (header and blank lines not counted)
  std::uint64_t used = 0;            // rows that went into the ranges
  bool header = false;
  char delimiter = ',';
  // Provinces written with their suffix and card types written short, and
  // how many rows had each; they are written in the default set's names.
  NameChanges renamed;
  // Rows whose empty place fields were written as "未知" (phone.dat only).
  std::uint64_t filled_unknown = 0;
  // Data files only, read as a query reads them: records no query reaches
  // (earlier records answer all their keys, or the low bound is above the
  // high), keys outside the 7-digit prefixes (1000000..9999999), where no
  // typed number falls, and the line of a 0x1A mark that ends the file
  // before text no query reads (0: none). None of them is written.
  std::uint64_t hidden_records = 0;
  std::int64_t keys_outside_prefixes = 0;
  std::uint64_t text_after_end_mark_line = 0;
  // Text that was not UTF-8 and was read as GB18030, and the first line
  // that was not UTF-8 (0 when GB18030 was asked for).
  bool read_as_gb18030 = false;
  std::uint64_t first_non_utf8_line = 0;
  // (Tables) how the text was read, where the user needs to know: GB18030
  // found, read again, a file mixing encodings, a byte order mark read as
  // text, UTF-16 cut short. Each names the file; said before the rows'
  // problems, which they may explain.
  std::vector<std::string> text_notes;

  // Leaves a row out for `why`.
  void leave_out(Failure why) {
    ++unusable;
    if (problems.size() < kKeptProblems) problems.push_back(std::move(why));
  }
};

}  // namespace pevro::tools
