#include "datafile/export_table.h"

#include <algorithm>
#include <cstring>

#include "byte_stream.h"
#include "datafile/line_counter.h"
#include "gbk_text.h"
#include "io_failure.h"
#include "range_reader.h"
#include "region_fields.h"
#include "string_source.h"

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

std::string csv_field(std::string_view utf8) {
  const bool quote = utf8.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
  if (!quote) return std::string(utf8);
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

Result<ExportedTable> export_table(std::string_view bytes, std::vector<ExportNote>& notes) {
  ExportedTable result;
  result.csv = "low,high,province,city,area_code,card_type\n";
  StringSource source(bytes);
  ByteStream stream(source);
  RangeReader reader(stream);
  LineCounter lines(bytes);
  RangeRecord record;
  try {
    while (!reader.at_end_of_records()) {
      const std::uint64_t line = lines.line_at(reader.offset());
      reader.read_record(record);
      if (record.failure != 0) {
        Failure failure = from_io_failure(IoFailure(record.failure));
        failure.message += " A bound of this record is not a number, so every query that reaches it fails";
        failure.line = line;
        return failure;
      }
      ++result.records;
      const RegionFields f = split_region_text(record.region);
      if (std::string why = shown_differently(record.region, f); !why.empty())
        notes.push_back(ExportNote{line, why});
      result.csv.append(std::to_string(record.low)).append(",").append(std::to_string(record.high));
      for (const std::string* field : {&f.province, &f.city, &f.area_code, &f.card_type})
        result.csv.append(",").append(csv_field(gbk_to_utf8(*field)));
      result.csv += '\n';
    }
  } catch (const IoFailure& io) {
    Failure failure = from_io_failure(io);
    failure.line = lines.line_at(reader.offset());
    return failure;
  }
  return result;
}

}  // namespace pevro::tools
