#include "datafile/export_table.h"

#include <algorithm>

#include "byte_stream.h"
#include "csv_writer.h"
#include "gbk_text.h"
#include "io_failure.h"
#include "range_reader.h"
#include "region_fields.h"
#include "input_limits.h"

namespace pevro::tools {
namespace {

constexpr std::size_t kStreamBuffer = ByteStream::kDefaultBufferSize;

// A line of the data file longer than the row limit: no record is that
// long, and holding its text would cost memory without bound.
struct LineTooLong {
  std::uint64_t line;
};

// The source under a ByteStream, counting lines for a reader that asks for
// the line at its offset as it moves forward. The stream holds no more than
// its buffer of bytes it was given and has not passed on, so bytes older
// than that are behind every offset still to be asked for: they are counted
// and dropped, and what is kept stays small however long the file. The
// stream asks for more only once it has passed on nearly all it was given,
// so a line that has run past the limit by then is the one being read, and
// it ends the export (LineTooLong).
class LineCountingSource final : public ByteSource {
 public:
  explicit LineCountingSource(ByteSource& source) : source_(source) {}

  std::size_t read(char* buffer, std::size_t size) override {
    if (line_length_ > kMaxRowBytes) throw LineTooLong{lines_given_};
    const std::size_t got = source_.read(buffer, size);
    const std::string_view bytes(buffer, got);
    kept_.append(bytes);
    const std::size_t last_lf = bytes.rfind('\n');
    if (last_lf == std::string_view::npos) {
      line_length_ += got;
    } else {
      lines_given_ += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
      line_length_ = got - last_lf - 1;
    }
    if (kept_.size() > 2 * kStreamBuffer) count_to(end() - kStreamBuffer);
    return got;
  }
  void close() override { source_.close(); }

  // The line of the byte at `offset`, counting from 1; offsets never go back.
  std::uint64_t line_at(std::uint64_t offset) {
    count_to(std::min(offset, end()));
    return line_;
  }

 private:
  std::uint64_t end() const { return kept_start_ + kept_.size(); }
  void count_to(std::uint64_t offset) {
    if (offset <= kept_start_) return;
    const auto n = static_cast<std::ptrdiff_t>(offset - kept_start_);
    line_ += static_cast<std::uint64_t>(std::count(kept_.begin(), kept_.begin() + n, '\n'));
    kept_.erase(0, static_cast<std::size_t>(n));
    kept_start_ = offset;
  }

  ByteSource& source_;
  std::string kept_;                 // bytes given out, from kept_start_ on
  std::uint64_t kept_start_ = 0;
  std::uint64_t line_ = 1;           // the line of kept_start_
  std::uint64_t lines_given_ = 1;    // the line of the next byte to give out
  std::uint64_t line_length_ = 0;    // bytes given out since the last LF
};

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
  ByteStream stream(lines, kStreamBuffer);
  RangeReader reader(stream);
  RangeRecord record;
  std::string row;
  std::uint64_t records = 0;
  try {
    sink.write("low,high,province,city,area_code,card_type\n");
    while (!reader.at_end_of_records()) {
      const std::uint64_t line = lines.line_at(reader.offset());
      reader.read_record(record);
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
    return Failure{.message = "the line is longer than " + byte_count_text(kMaxRowBytes) +
                              ", more than any record holds",
                   .line = too_long.line};
  }
  return records;
}

}  // namespace pevro::tools
