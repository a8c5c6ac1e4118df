// Reads range records from the data file, byte for byte by the file's rules:
// whitespace-separated number tokens of at most 32 bytes, a region text that
// runs to the end of its line, and 0x1A as an end of file wherever it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_stream.h"

namespace pevro {

inline constexpr unsigned char kEndOfFileMark = 0x1A;
inline constexpr std::size_t kMaxNumberToken = 32;

struct NumberRead {
  std::int32_t value = 0;
  int failure = 0;  // 0, or the I/O code the read failed with (106)
  bool ok() const { return failure == 0; }
};

// A record's two bounds, read before its region text so that a reader can
// decide whether the text is worth keeping.
struct RecordBounds {
  std::int32_t low = 0;
  std::int32_t high = 0;
  int failure = 0;  // the high bound's failed read's code, else the low one's, or 0
  bool ok() const { return failure == 0; }
};

// A plainly formed record read in place (see read_plain_records).
struct PlainRecord {
  std::int32_t low;
  std::int32_t high;
  std::string_view region;  // points into the stream's buffer
};

struct RangeRecord {
  std::int32_t low = 0;
  std::int32_t high = 0;
  std::string region;  // raw bytes (GBK), starting with the space after `high`
  int failure = 0;     // as RecordBounds::failure
};

class RangeReader {
 public:
  explicit RangeReader(ByteStream& stream) : stream_(stream) {}

  // True when only whitespace (bytes up to 0x20) remains before the end.
  // Passes over that whitespace, which the next number read would skip
  // anyway; trailing line ends therefore never make a record of their own.
  bool at_end_of_records();

  // Skips whitespace and converts the next token. At the end of the file the
  // read yields 0 and counts as clean.
  NumberRead read_number();
  // Collects the rest of the line into `out` (appending), or just passes over
  // it when `out` is null. Stops before LF, before CR LF, before 0x1A, or at
  // the end; drops a CR that is not followed by LF. Returns false, having
  // stopped somewhere inside the text, once `out` would grow past
  // `max_bytes`.
  bool read_region_text(std::string* out, std::size_t max_bytes = SIZE_MAX);

  // A record is two number reads and a region text read, always all three,
  // so that a malformed record is passed over exactly as a good one.
  RecordBounds read_bounds();
  // low, high, region; reuses `record`'s storage for the region text. A
  // text longer than `max_region_bytes` fails the record with
  // io_code::kRecordTooLong (when its bounds read cleanly), partly read.
  void read_record(RangeRecord& record, std::size_t max_region_bytes = SIZE_MAX);
  RangeRecord read_record() {
    RangeRecord record;
    read_record(record);
    return record;
  }

  // Passes over the records that lie wholly in the buffer, are plainly
  // formed (decimal bounds of at most nine digits, a line that ends in LF)
  // and do not cover `key`. Stops before the first record that is anything
  // else, which the caller then reads by the rules above. The scan spends
  // nearly all its time here, so this does in one pass what the separate
  // reads would do in many calls; it consumes exactly what they would.
  void pass_over_plain_records(std::int32_t key);

  // Reads the records that lie wholly in the buffer and are plainly formed
  // (as pass_over_plain_records takes them, and with no CR in the text but
  // one right before the LF) into `out`, appending; their texts are what
  // read_region_text would give and stay valid until the next read. Stops
  // before the first record that is anything else, which the caller then
  // reads by the rules above. Building the index spends its time here.
  void read_plain_records(std::vector<PlainRecord>& out);

  // Source offset of the next unread byte.
  std::uint64_t offset() const { return stream_.offset(); }

 private:
  // The buffered, unread bytes up to the first end-of-file mark among them
  // (refilling first when none are buffered): what the in-place readers walk.
  std::string_view buffered_before_end_mark();

  ByteStream& stream_;
};

}  // namespace pevro
