#include "datafile/export_table.h"

#include <algorithm>

#include "byte_stream.h"
#include "csv_writer.h"
#include "datafile/line_counting_source.h"
#include "gbk_text.h"
#include "input_limits.h"
#include "io_failure.h"
#include "range_reader.h"
#include "region_fields.h"

namespace pevro::tools {
namespace {

// Why the window's four fields are not what the line holds, or "".
std::string shown_differently(const std::string& region, const RegionFields& f) {
  if (first_invalid_gbk(region) != std::string::npos)
    return "its region text does not decode as GBK; exported with U+FFFD in its place";
  const std::string joined = " " + f.province + " " + f.city + " " + f.area_code + " " + f.card_type;
  if (joined != region) return "its region text is not four fields after single spaces; exported as the window shows it";
  for (const std::string* field : {&f.province, &f.city, &f.area_code, &f.card_type})
    if (field->empty()) return "a field of its region text is empty; exported empty";
  return {};
}

}  // namespace

Result<std::uint64_t> export_table(ByteSource& source, ExportSink& sink) {
  // Import trims spaces around fields that are not quoted: a field's own
  // edge spaces are quoted to say they are text.
  static constexpr CsvStyle kStyle{.quote_edge_spaces = true};
  LineCountingSource lines(source);
  ByteStream stream(lines, LineCountingSource::kStreamBuffer);
  RangeReader reader(stream);
  RangeRecord record;
  std::string row;
  std::uint64_t records = 0;
  try {
    sink.write("low,high,province,city,area_code,card_type\n");
    while (!reader.at_end_of_records()) {
      const std::uint64_t line = lines.line_at(reader.offset());
      // Read as pevro-lookup reads it: a text past the row limit is where
      // its index stops, so a CSV with that record could be imported into
      // no data file and would pass for one that a query reads.
      reader.read_record(record, kMaxRowBytes);
      if (record.failure == io_code::kRecordTooLong) return record_past_row_limit(line);
      if (record.failure != 0) {
        Failure failure = from_io_failure(IoFailure(record.failure));
        failure.message += " A bound of this record is not a number, so every query that reaches it fails";
        failure.line = line;
        return failure;
      }
      ++records;
      const RegionFields f = split_region_text(record.region);
      if (std::string why = shown_differently(record.region, f); !why.empty()) sink.note(ExportNote{line, why});
      row.clear();
      row.append(std::to_string(record.low)).append(",").append(std::to_string(record.high));
      for (const std::string* field : {&f.province, &f.city, &f.area_code, &f.card_type}) {
        row += ',';
        append_csv_field(row, gbk_to_utf8(*field), kStyle);
      }
      row += '\n';
      sink.write(row);
    }
  } catch (const IoFailure& io) {
    Failure failure = from_io_failure(io);
    failure.line = lines.line_at(reader.offset());
    return failure;
  } catch (const LineTooLong& too_long) {
    return too_long.failure();
  }
  return records;
}

}  // namespace pevro::tools
