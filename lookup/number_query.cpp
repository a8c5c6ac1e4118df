/*
 * Turns typed text into a key and scans the data file from the front until a record's range holds
 * that key. The input check comes first, so rejected text never causes a file search. Each
 * accepted query opens the file anew, and nothing is kept between queries.
 */
#include "number_query.h"

#include <cstring>

#include "byte_stream.h"
#include "io_failure.h"
#include "messages.h"
#include "number_conversion.h"
#include "range_reader.h"
#include "region_fields.h"

namespace pevro {

bool is_acceptable_number(std::string_view input) noexcept {
  // Only the value counts here; the conversion's clean flag is not consulted.
  return convert_number(input).value >= kSmallestNumber;
}

std::int32_t lookup_key(std::string_view input) noexcept {
  // For "13800138000" the key is 1380013. A shorter text is converted whole, since substr stops at
  // its end.
  return convert_number(input.substr(0, kKeyLength)).value;
}

TypedNumber read_typed_number_slowly(std::string_view input) noexcept {
  if (!is_acceptable_number(input)) return {};
  return {true, lookup_key(input)};
}

// The matching text is appended, so `region` must come in empty.
bool scan_for_key(ByteStream& stream, std::int32_t key, std::string& region) {
  RangeReader reader(stream);
  for (;;) {
    // Consumes simple records that miss the key and stops before one that covers it or needs the
    // full parsing below.
    reader.pass_over_plain_records(key);
    if (reader.at_end_of_records()) return false;
    const RecordBounds bounds = reader.read_bounds();
    const bool covers = bounds.ok() && bounds.low <= key && key <= bounds.high;
    // Only the matching record's text is worth copying.
    reader.read_region_text(covers ? &region : nullptr);
    // Thrown only once the record's text has been passed, so a read error there surfaces first.
    if (!bounds.ok()) throw IoFailure(bounds.failure);
    if (covers) return true;
  }
}

QueryOutcome run_number_query(QueryServices& window, DataFileSystem& files) {
  window.select_and_focus_input();
  const std::string input = window.input_text();

  if (!is_acceptable_number(input)) {
    window.show_message(text::kRejectedInput, text::kRejectedInputCaption);
    return QueryOutcome::kRejected;
  }
  const std::optional<std::string> path = files.find_data_file();
  if (!path) {
    window.show_message(text::kDataFileMissing, text::kDataFileMissingCaption);
    return QueryOutcome::kDataFileMissing;
  }

  // The source closes itself quietly if the scan throws; on the normal path
  // the close below reports its own failure after the results are shown.
  const std::unique_ptr<ByteSource> source = files.open(*path);
  const std::int32_t key = lookup_key(input);
  std::string region;
  bool found;
  {
    // The inner block ends the stream's life before the source is closed.
    ByteStream stream(*source);
    found = scan_for_key(stream, key, region);
  }
  if (found) {
    const RegionFields f = split_region_text(region);
    window.show_result(f.province, f.city, f.area_code, f.card_type);
  } else {
    window.show_result(text::kUnknownGbk, text::kUnknownGbk, text::kUnknownGbk, text::kUnknownGbk);
  }
  source->close();
  return found ? QueryOutcome::kFound : QueryOutcome::kNotFound;
}

}  // namespace pevro
