#include "check/rules.h"

#include <cstdio>

#include "common/text.h"
#include "dataset/province_names.h"
#include "gbk_text.h"
#include "utf8_text.h"
#include "input_limits.h"
#include "io_failure.h"
#include "messages.h"
#include "region_fields.h"
#include "system_error_text.h"

namespace pevro::tools {
namespace {

using Severity = Finding::Severity;

Finding make(Severity severity, const char* kind, std::uint64_t line, std::string message) {
  Finding f;
  f.severity = severity;
  f.kind = kind;
  f.line = line;
  f.message = std::move(message);
  return f;
}

std::string quoted(std::string_view utf8) { return "\"" + visible_text(utf8) + "\""; }

constexpr std::int64_t kFirstPrefix = 1'000'000;
constexpr std::int64_t kLastPrefix = 9'999'999;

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
  const RegionFields f = decoded_region_fields(region);
  return "省份 " + quoted(f.province) + ", 城市 " + quoted(f.city) + ", 区号 " + quoted(f.area_code) + ", 卡型 " +
         quoted(f.card_type);
}

// The four fields, when the region text is well formed GBK in four fields;
// the rules about field contents only speak about such lines.
std::optional<RegionFields> plain_fields(const RecordRead& r) {
  if (r.high_token.empty() || first_invalid_gbk(r.region) != std::string::npos ||
      !region_shape_problem(r.region).empty())
    return std::nullopt;
  return split_region_text(r.region);
}

}  // namespace

std::optional<Finding> bound_finding(const NumberRead& read, const std::string& token, std::uint64_t line,
                                     const char* which, bool failed_before) {
  if (!read.ok()) {
    Finding f = make(Severity::kError, "invalid_number", line, "");
    f.code = read.failure;
    f.token = visible_text(token);
    f.message = error_display_text(io_failure_message(read.failure)) + " The " + which + " bound " +
                quoted(f.token) + " is not a number" +
                (failed_before ? "." : "; every query that no earlier record answers fails here.");
    return f;
  }
  if (token.empty() || all_digits(token)) return std::nullopt;
  Finding f = make(Severity::kWarning, "number_form", line, "");
  f.token = visible_text(token);
  f.message = "the " + std::string(which) + " bound " + quoted(f.token) + " reads as " + std::to_string(read.value) +
              "; a well-formed line writes plain decimal digits";
  return f;
}

std::optional<Finding> missing_high_bound(const RecordRead& r) {
  if (!r.high_token.empty()) return std::nullopt;
  return make(Severity::kError, "missing_high_bound", r.low_line,
              "the file ends after the low bound; the record reads as " + std::to_string(r.low.value) +
                  " to 0 with no region text");
}

std::optional<Finding> spans_lines(const RecordRead& r) {
  if (r.low_line == r.high_line) return std::nullopt;
  return make(Severity::kWarning, "spans_lines", r.high_line,
              "the record starts on line " + std::to_string(r.low_line) +
                  " and its region text comes from this line");
}

std::optional<Finding> low_above_high(const RecordRead& r) {
  if (r.low.value <= r.high.value) return std::nullopt;
  return make(Severity::kError, "low_above_high", r.high_line,
              "the low bound " + std::to_string(r.low.value) + " is above the high bound " +
                  std::to_string(r.high.value) + ": the record covers no number");
}

std::optional<Finding> covered_before(const RecordRead& r, const CoveredKeys::Overlap& o) {
  const std::int64_t size = std::int64_t{r.high.value} - r.low.value + 1;
  if (o.covered == size) {
    return make(Severity::kError, "unreachable", r.high_line,
                "earlier records already cover all of " + std::to_string(r.low.value) + " to " +
                    std::to_string(r.high.value) + " (the first of them on line " + std::to_string(o.first_line) +
                    "), so this record is never used");
  }
  if (o.covered == 0) return std::nullopt;
  return make(Severity::kWarning, "overlap", r.high_line,
              std::to_string(o.covered) + " of its keys, from " + std::to_string(o.first_low) + " to " +
                  std::to_string(o.first_high) + (o.covered > o.first_high - o.first_low + 1 ? " and more" : "") +
                  ", are covered by an earlier record (line " + std::to_string(o.first_line) + "), which wins");
}

std::optional<Finding> record_too_long(const RecordRead& r) {
  if (r.region.size() <= kMaxRowBytes) return std::nullopt;
  return make(Severity::kError, "too_long", r.high_line,
              "the record's text is " + std::to_string(r.region.size()) + " bytes, longer than " +
                  byte_count_text(kMaxRowBytes) +
                  ", the limit of a row: pevro-lookup stops reading the file here, and every number no earlier "
                  "record answers is an io_error");
}

std::optional<Finding> region_text_finding(const RecordRead& r) {
  const std::string& region = r.region;
  if (std::optional<Finding> utf8 = utf8_region_text(r)) return utf8;
  if (std::size_t bad = first_invalid_gbk(region); bad != std::string::npos) {
    char buf[96];
    unsigned char b0 = static_cast<unsigned char>(region[bad]);
    if (bad + 1 < region.size()) {
      std::snprintf(buf, sizeof buf, "bytes 0x%02X 0x%02X", b0, static_cast<unsigned char>(region[bad + 1]));
    } else {
      std::snprintf(buf, sizeof buf, "byte 0x%02X at the end", b0);
    }
    return make(Severity::kError, "invalid_gbk", r.high_line,
                std::string("the region text is not valid GBK (") + buf + "); the window shows it garbled");
  }
  if (r.high_token.empty()) return std::nullopt;
  const std::string problem = region_shape_problem(region);
  if (problem.empty()) return std::nullopt;
  return make(Severity::kWarning, "region_fields", r.high_line,
              "the region text does not hold four fields separated by single spaces: " + problem +
                  "; the window shows " + shown_fields(region));
}

Finding lone_cr(std::uint64_t line, bool in_region, bool before_another_cr) {
  if (in_region && !before_another_cr)
    return make(Severity::kError, "lone_cr", line,
                "a CR without LF does not end the line: it is dropped and the text after it "
                "joins this record's region text");
  if (in_region)
    return make(Severity::kWarning, "lone_cr", line, "a stray CR before the line end is dropped from the region text");
  return make(Severity::kWarning, "lone_cr", line,
              "a CR without LF between the numbers is read as a space, not as a line end");
}

std::optional<Finding> after_eof_mark(std::uint64_t line, std::uint64_t bytes_after, bool text_after) {
  if (bytes_after == 0) return std::nullopt;
  if (text_after)
    return make(Severity::kError, "eof_mark", line,
                "a 0x1A byte ends the file here for every query: the " + std::to_string(bytes_after) +
                    " bytes after it, text included, are never read");
  return make(Severity::kWarning, "eof_mark", line,
              "a 0x1A byte ends the file here; the " + std::to_string(bytes_after) +
                  " bytes of whitespace after it are ignored");
}

Finding read_error(std::uint64_t line, const IoFailure& failure) {
  // The failure's own message: an errno outside the code table (EIO is 5)
  // must not read as the table's entry of the same number.
  Finding f = make(Severity::kError, "read_error", line, failure_text(failure));
  f.code = failure.code();
  return f;
}

std::optional<Finding> byte_order_mark(const RecordRead& first) {
  if (first.low_token.rfind("\xEF\xBB\xBF", 0) != 0) return std::nullopt;
  return make(Severity::kError, "bom", first.low_line,
              "the file starts with a UTF-8 byte order mark (U+FEFF), which the query reads as part of the first "
              "low bound; save the file without it");
}

std::optional<Finding> not_a_prefix(const RecordRead& r) {
  const std::int64_t low = r.low.value;
  const std::int64_t high = r.high.value;
  if (low >= kFirstPrefix && high <= kLastPrefix) return std::nullopt;
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  if (high < kFirstPrefix || low > kLastPrefix)
    return make(Severity::kError, "not_a_prefix", r.high_line,
                "the range " + range + " holds no 7-digit prefix (1000000 to 9999999), so no typed number "
                "ever falls in it");
  return make(Severity::kWarning, "not_a_prefix", r.high_line,
              "the range " + range + " reaches outside the 7-digit prefixes (1000000 to 9999999); no typed number "
              "falls in that part");
}

std::optional<Finding> utf8_region_text(const RecordRead& r) {
  if (!reads_as_utf8(r.region)) return std::nullopt;
  // A GBK text that also happens to be valid UTF-8 is possible but rare; the
  // text as UTF-8 is shown, so the reader can judge.
  return make(Severity::kError, "utf8_text", r.high_line,
              "the region text reads as UTF-8 (" + quoted(r.region.substr(r.region.front() == ' ' ? 1 : 0)) +
                  "), not GBK; the window shows it as " + quoted(gbk_to_utf8(r.region.substr(1))));
}

std::optional<Finding> area_code_form(const RecordRead& r) {
  const std::optional<RegionFields> f = plain_fields(r);
  if (!f) return std::nullopt;
  const std::string& code = f->area_code;
  if (code == text::kUnknownGbk) return std::nullopt;
  if ((code.size() == 3 || code.size() == 4) && code[0] == '0' && all_digits(code)) return std::nullopt;
  std::string hint;
  if (all_digits(code) && code[0] != '0') hint = " (a leading zero lost? write 0" + code + ")";
  return make(Severity::kWarning, "area_code_form", r.high_line,
              "the area code " + quoted(gbk_to_utf8(code)) + " is neither \"未知\" nor 0 followed by 2 or 3 digits" +
                  hint);
}

std::optional<Finding> ProvinceSpellings::check(const RecordRead& r) {
  const std::optional<RegionFields> f = plain_fields(r);
  if (!f) return std::nullopt;
  const std::string written = gbk_to_utf8(f->province);
  const std::string short_form = province_short_form(written).value_or(written);
  auto [it, first] = first_.try_emplace(short_form, Seen{written, r.high_line});
  if (first || it->second.written == written || reported_[written]) return std::nullopt;
  reported_[written] = true;
  return make(Severity::kWarning, "province_spelling", r.high_line,
              "the province " + quoted(written) + " is written " + quoted(it->second.written) + " on line " +
                  std::to_string(it->second.line) + "; the window shows each as written, and counts and "
                  "searches by province see two");
}

}  // namespace pevro::tools
