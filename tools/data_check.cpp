#include "data_check.h"

#include <array>
#include <cstdio>

#include "byte_stream.h"
#include "coverage.h"
#include "gbk_text.h"
#include "io_failure.h"
#include "range_reader.h"
#include "region_fields.h"

#include "text_util.h"

namespace pevro::tools {
namespace {

using Severity = Finding::Severity;

// Walks the raw bytes behind the reader: counts lines, remembers the last
// bytes for token texts, and notices CRs without LF and the 0x1A mark.
class RawCursor {
 public:
  RawCursor(ByteSource& source, FindingSink& sink, CheckSummary& summary)
      : stream_(source), sink_(sink), summary_(summary) {}

  void set_in_region(bool in_region) { in_region_ = in_region; }
  std::uint64_t line() const { return line_; }

  void advance_to(std::uint64_t target) {
    while (pos_ < target) {
      std::size_t n = stream_.available();
      if (n == 0) return;
      n = static_cast<std::size_t>(std::min<std::uint64_t>(n, target - pos_));
      take(stream_.data(), n);
      stream_.consume(n);
    }
  }

  // Reads what is left, and reports what lies after the 0x1A mark.
  void finish() {
    for (std::size_t n; (n = stream_.available()) != 0;) {
      take(stream_.data(), n);
      stream_.consume(n);
    }
    if (!mark_seen_ || bytes_after_mark_ == 0) return;
    Finding f;
    f.kind = "eof_mark";
    f.line = mark_line_;
    if (text_after_mark_) {
      f.severity = Severity::kError;
      f.message = "a 0x1A byte ends the file here for every query: the " +
                  std::to_string(bytes_after_mark_) + " bytes after it, text included, are never read";
    } else {
      f.severity = Severity::kWarning;
      f.message = "a 0x1A byte ends the file here; the " + std::to_string(bytes_after_mark_) +
                  " bytes of whitespace after it are ignored";
    }
    emit(f);
  }

  // The token that ended at the current position and started at or after
  // `from`: at most kMaxNumberToken bytes, none of them whitespace.
  std::string token(std::uint64_t from) const {
    std::string out;
    std::uint64_t start = pos_ > kMaxNumberToken ? pos_ - kMaxNumberToken : 0;
    if (start < from) start = from;
    for (std::uint64_t p = start; p < pos_; ++p) {
      unsigned char c = static_cast<unsigned char>(ring_[p % ring_.size()]);
      if (c <= 0x20) {
        out.clear();
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }

  void emit(const Finding& f) {
    (f.severity == Severity::kError ? summary_.errors : summary_.warnings) += 1;
    sink_.report(f);
  }

 private:
  void take(const char* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(data[i]);
      ring_[pos_ % ring_.size()] = static_cast<char>(c);
      ++pos_;
      if (mark_seen_) {
        ++bytes_after_mark_;
        if (c > 0x20) text_after_mark_ = true;
        continue;
      }
      if (c == kEndOfFileMark) {
        mark_seen_ = true;
        mark_line_ = line_;
        pending_cr_ = false;  // nothing follows it that it could join
        continue;
      }
      if (pending_cr_ && c != '\n') report_lone_cr(c == '\r');
      pending_cr_ = c == '\r';
      if (pending_cr_) {
        cr_line_ = line_;
        cr_in_region_ = in_region_;
      }
      if (c == '\n') ++line_;
    }
  }

  void report_lone_cr(bool before_another_cr) {
    Finding f;
    f.kind = "lone_cr";
    f.line = cr_line_;
    if (cr_in_region_ && !before_another_cr) {
      f.severity = Severity::kError;
      f.message = "a CR without LF does not end the line: it is dropped and the text after it "
                  "joins this record's region text";
    } else if (cr_in_region_) {
      f.severity = Severity::kWarning;
      f.message = "a stray CR before the line end is dropped from the region text";
    } else {
      f.severity = Severity::kWarning;
      f.message = "a CR without LF between the numbers is read as a space, not as a line end";
    }
    emit(f);
  }

  ByteStream stream_;
  FindingSink& sink_;
  CheckSummary& summary_;
  std::array<char, 64> ring_{};
  std::uint64_t pos_ = 0;
  std::uint64_t line_ = 1;
  bool in_region_ = false;
  bool pending_cr_ = false;
  bool cr_in_region_ = false;
  std::uint64_t cr_line_ = 0;
  bool mark_seen_ = false;
  std::uint64_t mark_line_ = 0;
  std::uint64_t bytes_after_mark_ = 0;
  bool text_after_mark_ = false;
};

bool plain_decimal(const std::string& token) { return all_digits(token); }

std::string quoted(std::string_view utf8) { return "\"" + std::string(utf8) + "\""; }

// Why a region text is not " province city areacode cardtype", or "".
std::string region_shape_problem(const std::string& region) {
  if (region.empty()) return "the line ends right after the high bound, so all four fields are empty";
  if (region.front() != ' ')
    return "the high bound is not followed by a single space, so the text up to the next space is dropped";
  for (unsigned char c : region) {
    if (c < 0x20 || c == 0x7F) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "it holds the control byte 0x%02X", c);
      return buf;
    }
  }
  int spaces = 0;
  bool empty_field = false;
  for (std::size_t i = 0; i < region.size(); ++i) {
    if (region[i] != ' ') continue;
    ++spaces;
    if (i + 1 == region.size() || region[i + 1] == ' ') empty_field = true;
  }
  if (empty_field) return "two spaces in a row or a trailing space leave a field empty";
  if (spaces < 4) return "it has " + std::to_string(spaces) + " of the four fields";
  if (spaces > 4) return "it has more than four fields; the rest joins the card type";
  return {};
}

std::string shown_fields(const std::string& region) {
  RegionFields f = split_region_text(region);
  return "省份 " + quoted(gbk_to_utf8(f.province)) + ", 城市 " + quoted(gbk_to_utf8(f.city)) + ", 区号 " +
         quoted(gbk_to_utf8(f.area_code)) + ", 卡型 " + quoted(gbk_to_utf8(f.card_type));
}

}  // namespace

CheckSummary check_data(ByteSource& records, ByteSource& raw, FindingSink& sink) {
  CheckSummary summary;
  RawCursor cursor(raw, sink, summary);
  ByteStream stream(records);
  RangeReader reader(stream);
  Coverage coverage;
  bool failed_before = false;

  auto number_findings = [&](const NumberRead& read, const std::string& token, std::uint64_t line,
                             const char* which) {
    if (!read.ok()) {
      Finding f;
      f.kind = "invalid_number";
      f.line = line;
      f.code = read.failure;
      f.token = sanitize_utf8(token);
      f.message = error_display_text(io_failure_message(read.failure)) + " The " + which + " bound " +
                  quoted(f.token) + " is not a number" +
                  (failed_before ? "." : "; every query that no earlier record answers fails here.");
      cursor.emit(f);
    } else if (!token.empty() && !plain_decimal(token)) {
      Finding f;
      f.severity = Severity::kWarning;
      f.kind = "number_form";
      f.line = line;
      f.token = sanitize_utf8(token);
      f.message = "the " + std::string(which) + " bound " + quoted(f.token) + " reads as " +
                  std::to_string(read.value) + "; a well-formed line writes plain decimal digits";
      cursor.emit(f);
    }
  };

  try {
    while (!reader.at_end_of_records()) {
      std::string region;
      const std::uint64_t before_low = reader.offset();
      const NumberRead low = reader.read_number();
      cursor.advance_to(reader.offset());
      const std::uint64_t low_line = cursor.line();
      const std::string low_token = cursor.token(before_low);

      const std::uint64_t before_high = reader.offset();
      const NumberRead high = reader.read_number();
      cursor.advance_to(reader.offset());
      const std::uint64_t high_line = cursor.line();
      const std::string high_token = cursor.token(before_high);

      cursor.set_in_region(true);
      reader.read_region_text(&region);
      cursor.advance_to(reader.offset());
      cursor.set_in_region(false);
      ++summary.records;

      number_findings(low, low_token, low_line, "low");
      if (high_token.empty()) {
        Finding f;
        f.kind = "missing_high_bound";
        f.line = low_line;
        f.message = "the file ends after the low bound; the record reads as " + std::to_string(low.value) +
                    " to 0 with no region text";
        cursor.emit(f);
      } else {
        number_findings(high, high_token, high_line, "high");
      }
      const bool readable = low.ok() && high.ok();
      failed_before = failed_before || !readable;

      if (readable && !high_token.empty()) {
        if (low_line != high_line) {
          Finding f;
          f.severity = Severity::kWarning;
          f.kind = "spans_lines";
          f.line = high_line;
          f.message = "the record starts on line " + std::to_string(low_line) +
                      " and its region text comes from this line";
          cursor.emit(f);
        }
        if (low.value > high.value) {
          Finding f;
          f.kind = "low_above_high";
          f.line = high_line;
          f.message = "the low bound " + std::to_string(low.value) + " is above the high bound " +
                      std::to_string(high.value) + ": the record covers no number";
          cursor.emit(f);
        } else {
          const Coverage::Overlap o = coverage.add(low.value, high.value, high_line);
          const std::int64_t size = std::int64_t{high.value} - low.value + 1;
          if (o.covered == size) {
            Finding f;
            f.kind = "unreachable";
            f.line = high_line;
            f.message = "earlier records already cover all of " + std::to_string(low.value) + " to " +
                        std::to_string(high.value) + " (the first of them on line " +
                        std::to_string(o.first_line) + "), so this record is never used";
            cursor.emit(f);
          } else if (o.covered > 0) {
            Finding f;
            f.severity = Severity::kWarning;
            f.kind = "overlap";
            f.line = high_line;
            f.message = std::to_string(o.covered) + " of its keys, from " + std::to_string(o.first_low) +
                        " to " + std::to_string(o.first_high) +
                        (o.covered > o.first_high - o.first_low + 1 ? " and more" : "") +
                        ", are covered by an earlier record (line " + std::to_string(o.first_line) +
                        "), which wins";
            cursor.emit(f);
          }
        }
      }

      if (std::size_t bad = first_invalid_gbk(region); bad != std::string::npos) {
        Finding f;
        f.kind = "invalid_gbk";
        f.line = high_line;
        char buf[96];
        unsigned char b0 = static_cast<unsigned char>(region[bad]);
        if (bad + 1 < region.size()) {
          std::snprintf(buf, sizeof buf, "bytes 0x%02X 0x%02X", b0, static_cast<unsigned char>(region[bad + 1]));
        } else {
          std::snprintf(buf, sizeof buf, "byte 0x%02X at the end", b0);
        }
        f.message = std::string("the region text is not valid GBK (") + buf +
                    "); the window shows it garbled";
        cursor.emit(f);
      } else if (std::string problem = high_token.empty() ? "" : region_shape_problem(region); !problem.empty()) {
        Finding f;
        f.severity = Severity::kWarning;
        f.kind = "region_fields";
        f.line = high_line;
        f.message = "the region text does not hold four fields separated by single spaces: " + problem +
                    "; the window shows " + shown_fields(region);
        cursor.emit(f);
      }
    }
    cursor.finish();
  } catch (const IoFailure& failure) {
    Finding f;
    f.kind = "read_error";
    f.line = cursor.line();
    f.code = failure.code();
    f.message = error_display_text(io_failure_message(failure.code()));
    cursor.emit(f);
  }
  return summary;
}

}  // namespace pevro::tools
