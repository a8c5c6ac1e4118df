#include "csv_reader.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <cstring>

#include "byte_scan.h"

namespace pevro::cli {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kStrayText = "text after a closing quote, before the next comma or line end";
constexpr std::string_view kUnclosedQuote = "a quoted field is not closed by the end of the input";

// The first comma or LF at or after `from`.
std::size_t find_separator(std::string_view s, std::size_t from) { return byte_scan::find_any<',', '\n'>(s, from); }

bool needs_quotes(std::string_view field) {
  // A leading U+FEFF would be taken for a byte order mark if the field
  // started the output.
  return field.starts_with(kBom) || byte_scan::find_any<',', '"', '\r', '\n'>(field) != std::string_view::npos;
}

}  // namespace

CsvReader::CsvReader(ByteSource& source, std::size_t block_size)
    : source_(source), block_size_(std::max<std::size_t>(block_size, 16)) {}

void CsvReader::read_more(std::size_t at_least) {
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  std::size_t got = 0;
  while (!eof_ && got < at_least) {
    const std::size_t old = buffer_.size();
    const std::size_t want = std::max(block_size_, at_least - got);
    buffer_.resize(old + want);
    std::size_t n = 0;
    try {
      n = source_.read(buffer_.data() + old, want);
    } catch (...) {
      buffer_.resize(old);
      throw;
    }
    buffer_.resize(old + n);
    got += n;
    if (n == 0) eof_ = true;
  }
  if (!started_ && (buffer_.size() >= kBom.size() || eof_)) {
    started_ = true;
    if (std::string_view(buffer_).starts_with(kBom)) pos_ = kBom.size();
  }
}

bool CsvReader::next(CsvRecord& record) {
  if (!started_) read_more(kBom.size());
  for (;;) {
    if (pos_ == buffer_.size()) {
      if (eof_) return false;
      read_more(block_size_);
      continue;
    }
    if (parse(record) == Parse::kRecord) return true;
    // The record runs past the buffered bytes: read at least as much again
    // as it holds so far, so a huge record is parsed a bounded number of times.
    read_more(std::max(block_size_, buffer_.size() - pos_));
  }
}

std::string_view CsvReader::plain_lines(std::size_t& first_line) {
  if (!started_) read_more(kBom.size());
  if (pos_ == buffer_.size() && !eof_) read_more(block_size_);
  const char* const start = buffer_.data() + pos_;
  const std::size_t left = buffer_.size() - pos_;
  const void* quote = std::memchr(start, '"', left);
  const std::size_t plain = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - start) : left;
  const void* last_lf = ::memrchr(start, '\n', plain);
  first_line = line_;
  if (!last_lf) return {};
  return {start, static_cast<std::size_t>(static_cast<const char*>(last_lf) - start) + 1};
}

CsvReader::Parse CsvReader::parse(CsvRecord& record) {
  const std::string_view text(buffer_);
  spans_.clear();
  scratch_.clear();
  record.problem = {};
  std::size_t i = pos_;
  bool record_done = false;
  bool quoted = false;  // only a quoted field can hold a line break
  std::size_t content_end = pos_;
  while (!record_done) {
    if (i < text.size() && text[i] == '"') {
      quoted = true;
      // Quoted field: the value runs to the next quote that is not doubled.
      FieldSpan span{false, i + 1, 0};
      std::size_t from = i + 1;
      for (;;) {
        const std::size_t q = text.find('"', from);
        if (q == std::string_view::npos) {
          if (!eof_) return Parse::kNeedMore;
          record.problem = kUnclosedQuote;
          if (span.in_scratch) {
            scratch_.append(text.substr(from));
            span.size = scratch_.size() - span.offset;
          } else {
            span.size = text.size() - span.offset;
          }
          i = text.size();
          break;
        }
        if (q + 1 == text.size() && !eof_) return Parse::kNeedMore;
        if (q + 1 < text.size() && text[q + 1] == '"') {
          if (!span.in_scratch) {
            const std::string_view so_far = text.substr(span.offset, from - span.offset);
            span = {true, scratch_.size(), 0};
            scratch_.append(so_far);
          }
          scratch_.append(text.substr(from, q + 1 - from));  // one quote of the pair
          from = q + 2;
          continue;
        }
        if (span.in_scratch) {
          scratch_.append(text.substr(from, q - from));
          span.size = scratch_.size() - span.offset;
        } else {
          span.size = q - span.offset;
        }
        i = q + 1;
        break;
      }
      if (i < text.size() && text[i] != ',' && text[i] != '\n' &&
          !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
        // Keep the reading going so the row still has its fields; the
        // problem tells the caller not to trust them.
        const std::size_t end = find_separator(text, i);
        if (end == std::string_view::npos && !eof_) return Parse::kNeedMore;
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        std::size_t value_end = stop;
        if (stop < text.size() && text[stop] == '\n' && value_end > i && text[value_end - 1] == '\r') --value_end;
        if (!span.in_scratch) {
          const std::string_view so_far = text.substr(span.offset, span.size);
          span = {true, scratch_.size(), 0};
          scratch_.append(so_far);
        }
        scratch_.append(text.substr(i, value_end - i));
        span.size = scratch_.size() - span.offset;
        record.problem = kStrayText;
        i = value_end;
      }
      spans_.push_back(span);
    } else {
      const std::size_t end = find_separator(text, i);
      if (end == std::string_view::npos && !eof_) return Parse::kNeedMore;
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      std::size_t value_end = stop;
      if (stop < text.size() && text[stop] == '\n' && value_end > i && text[value_end - 1] == '\r') --value_end;
      spans_.push_back({false, i, value_end - i});
      i = value_end;
    }
    // At a separator: a comma starts another field, a line end or the end
    // of the input ends the record.
    if (i < text.size() && text[i] == ',') {
      ++i;
      if (i == text.size() && !eof_) return Parse::kNeedMore;
      continue;
    }
    record_done = true;
    content_end = i;
    if (i < text.size()) i += text[i] == '\r' ? 2 : 1;  // CR LF (checked above) or LF
  }

  record.line = line_;
  record.text = text.substr(pos_, content_end - pos_);
  line_ += quoted ? static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(pos_),
                                                       text.begin() + static_cast<std::ptrdiff_t>(i), '\n'))
                 : 1;
  pos_ = i;
  record.fields.clear();
  for (const FieldSpan& s : spans_) {
    record.fields.push_back(s.in_scratch ? std::string_view(scratch_).substr(s.offset, s.size)
                                         : text.substr(s.offset, s.size));
  }
  return Parse::kRecord;
}

void append_csv_field(std::string& out, std::string_view field) {
  if (!needs_quotes(field)) {
    out += field;
    return;
  }
  out += '"';
  for (std::size_t from = 0;;) {
    const std::size_t q = field.find('"', from);
    if (q == std::string_view::npos) {
      out.append(field.substr(from));
      break;
    }
    out.append(field.substr(from, q + 1 - from));
    out += '"';
    from = q + 1;
  }
  out += '"';
}

}  // namespace pevro::cli
