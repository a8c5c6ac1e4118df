#include "check/data_check.h"

#include "byte_stream.h"
#include "check/raw_cursor.h"
#include "check/rules.h"
#include "datafile/covered_keys.h"
#include "io_failure.h"
#include "range_reader.h"

namespace pevro::tools {
namespace {

// Counts what it passes on, so the summary agrees with what was printed.
class CountingSink {
 public:
  CountingSink(FindingSink& sink, CheckSummary& summary) : sink_(sink), summary_(summary) {}
  void operator()(const Finding& f) {
    (f.severity == Finding::Severity::kError ? summary_.errors : summary_.warnings) += 1;
    sink_.report(f);
  }
  void operator()(const std::optional<Finding>& f) {
    if (f) (*this)(*f);
  }

 private:
  FindingSink& sink_;
  CheckSummary& summary_;
};

// Reads the next record through `reader`, keeping `cursor` level with it.
RecordRead read_record(RangeReader& reader, RawCursor& cursor) {
  RecordRead r;
  const std::uint64_t before_low = reader.offset();
  r.low = reader.read_number();
  cursor.advance_to(reader.offset());
  r.low_line = cursor.line();
  r.low_token = cursor.token(before_low);

  const std::uint64_t before_high = reader.offset();
  r.high = reader.read_number();
  cursor.advance_to(reader.offset());
  r.high_line = cursor.line();
  r.high_token = cursor.token(before_high);

  cursor.set_in_region(true);
  reader.read_region_text(&r.region);
  cursor.advance_to(reader.offset());
  cursor.set_in_region(false);
  return r;
}

}  // namespace

CheckSummary check_data(ByteSource& records, ByteSource& raw, FindingSink& sink) {
  CheckSummary summary;
  CountingSink emit(sink, summary);
  RawCursor cursor(raw, [&emit](const Finding& f) { emit(f); });
  ByteStream stream(records);
  RangeReader reader(stream);
  CoveredKeys covered;
  ProvinceSpellings provinces;
  bool failed_before = false;

  try {
    while (!reader.at_end_of_records()) {
      const RecordRead r = read_record(reader, cursor);
      ++summary.records;

      if (summary.records == 1) emit(byte_order_mark(r));
      emit(bound_finding(r.low, r.low_token, r.low_line, "low", failed_before));
      if (std::optional<Finding> missing = missing_high_bound(r)) {
        emit(*missing);
      } else {
        emit(bound_finding(r.high, r.high_token, r.high_line, "high", failed_before));
      }
      failed_before = failed_before || !r.readable();

      if (r.readable() && !r.high_token.empty()) {
        emit(spans_lines(r));
        if (std::optional<Finding> reversed = low_above_high(r)) {
          emit(*reversed);
        } else {
          emit(covered_before(r, covered.add(r.low.value, r.high.value, r.high_line)));
          emit(not_a_prefix(r));
        }
      }
      emit(record_too_long(r));
      emit(region_text_finding(r));
      emit(area_code_form(r));
      emit(provinces.check(r));
    }
    cursor.finish();
  } catch (const IoFailure& failure) {
    emit(read_error(cursor.line(), failure));
  }
  return summary;
}

}  // namespace pevro::tools
