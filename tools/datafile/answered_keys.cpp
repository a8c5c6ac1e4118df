#include "datafile/answered_keys.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "byte_stream.h"
#include "datafile/covered_keys.h"
#include "datafile/line_counting_source.h"
#include "input_limits.h"
#include "io_failure.h"
#include "range_reader.h"

namespace pevro::tools {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Whether anything but whitespace follows the 0x1A mark the stream stands
// on. Looks at most a row's worth of bytes: what follows a mark is never
// read, and need not be read to its end.
bool text_after_mark(ByteStream& stream) {
  stream.consume(1);
  std::size_t looked_at = 0;
  try {
    while (looked_at < kMaxRowBytes) {
      const std::size_t n = stream.available();
      if (n == 0) return false;
      const std::string_view bytes(stream.data(), n);
      if (!std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; }))
        return true;
      stream.consume(n);
      looked_at += n;
    }
  } catch (const LineTooLong&) {
    return true;
  }
  return false;
}

}  // namespace

Result<DataFileAnswers> read_data_file_answers(ByteSource& source) {
  DataFileAnswers answers;
  LineCountingSource lines(source);
  ByteStream stream(lines, LineCountingSource::kStreamBuffer);
  RangeReader reader(stream);
  CoveredKeys covered;
  std::unordered_map<std::string, std::uint32_t> region_ids;
  RangeRecord record;
  bool in_order = true;
  std::int64_t last_high = std::numeric_limits<std::int64_t>::min();
  try {
    const bool bom = stream.available() >= kUtf8Bom.size() &&
                     std::string_view(stream.data(), kUtf8Bom.size()) == kUtf8Bom;
    while (!reader.at_end_of_records()) {
      const std::uint64_t line = lines.line_at(reader.offset());
      // As a query reads it: its index stops at a text past the row limit.
      reader.read_record(record, kMaxRowBytes);
      if (record.failure == io_code::kRecordTooLong) return record_past_row_limit(line);
      if (record.failure != 0) {
        Failure failure = from_io_failure(IoFailure(record.failure));
        failure.message += answers.records == 0 && bom
                               ? " The file starts with a UTF-8 byte order mark, which a query reads as part of "
                                 "the first number; save the file without it"
                               : " A bound of this record is not a number, so every query that reaches it fails";
        failure.line = line;
        return failure;
      }
      ++answers.records;
      if (record.low > record.high) {
        ++answers.hidden_records;
        continue;
      }
      const auto [id, fresh_text] =
          region_ids.try_emplace(record.region, static_cast<std::uint32_t>(answers.regions.size()));
      if (fresh_text) answers.regions.push_back(record.region);
      const std::uint32_t region = id->second;  // named for the lambda: clang 14 captures no structured binding
      // Records sorted and disjoint, as files normally are, each answer for
      // all their keys; the covered keys are only kept from the first
      // record that breaks that order on.
      if (in_order && record.low > last_high) {
        answers.runs.push_back(AnsweredRun{record.low, record.high, region, line});
        last_high = record.high;
        continue;
      }
      if (in_order) {
        in_order = false;
        for (const AnsweredRun& run : answers.runs) covered.add(run.low, run.high, run.line);
      }
      const std::size_t before = answers.runs.size();
      covered.add(record.low, record.high, line, [&](std::int64_t low, std::int64_t high) {
        answers.runs.push_back(
            AnsweredRun{static_cast<std::int32_t>(low), static_cast<std::int32_t>(high), region, line});
      });
      if (answers.runs.size() == before) ++answers.hidden_records;
    }
    // The reader stops at the first 0x1A mark it meets, wherever it stands.
    if (stream.peek() == kEndOfFileMark) {
      const std::uint64_t line = lines.line_at(reader.offset());
      if (text_after_mark(stream)) answers.text_after_end_mark_line = line;
    }
  } catch (const IoFailure& failure) {
    Failure shown = from_io_failure(failure);
    shown.line = lines.line_at(reader.offset());
    return shown;
  } catch (const LineTooLong& too_long) {
    return too_long.failure();
  }
  // Sorted files give their runs in key order already.
  if (!std::is_sorted(answers.runs.begin(), answers.runs.end(),
                      [](const AnsweredRun& a, const AnsweredRun& b) { return a.low < b.low; }))
    std::sort(answers.runs.begin(), answers.runs.end(),
              [](const AnsweredRun& a, const AnsweredRun& b) { return a.low < b.low; });
  return answers;
}

}  // namespace pevro::tools
