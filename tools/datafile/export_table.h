// A data file as UTF-8 CSV, one row per record in file order, with the
// header import reads back: low,high,province,city,area_code,card_type.
// Read and written as a stream, a record at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "common/failure.h"

namespace pevro::tools {

// A record exported as the window shows it, which is not what its line holds
// (region text that does not decode, or not four plain fields).
struct ExportNote {
  std::uint64_t line;
  std::string message;
};

// Where an export goes: the CSV in pieces, and the notes as they come.
class ExportSink {
 public:
  virtual ~ExportSink() = default;
  virtual void write(std::string_view csv) = 0;
  virtual void note(const ExportNote& note) = 0;
};

// The CSV of the data file `source` into `sink`; the number of records.
// Fails, with its line, at a record that does not read (the query fails on
// it: a bound that is no number, a text longer than the row limit of
// input_limits.h), at a line longer than that limit, or where reading
// fails: the sink has then had the rows before it,
// which a caller that must not write a CSV without the rest does not keep.
// What the sink throws passes through.
Result<std::uint64_t> export_table(ByteSource& source, ExportSink& sink);

}  // namespace pevro::tools
