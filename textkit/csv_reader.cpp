#include "csv_reader.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <cassert>
#include <cstring>

#include "byte_words.h"
#include "utf8_text.h"

namespace pevro {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kStrayText = "text after a closing quote, before the next delimiter or line end";
constexpr std::string_view kUnclosedQuote = "a quoted field is not closed by the end of the input";

}  // namespace

CsvPosition CsvRecord::position(std::size_t field, std::size_t offset) const {
  const bool doubled_quotes = quoted(field);
  std::size_t at = field_starts[field];
  for (std::size_t k = 0; k < offset && at < text.size(); ++k) at += doubled_quotes && text[at] == '"' ? 2 : 1;
  const std::string_view before = text.substr(0, std::min(at, text.size()));
  const std::size_t last_lf = before.rfind('\n');
  const std::size_t line_start = last_lf == std::string_view::npos ? 0 : last_lf + 1;
  return {line + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')),
          utf8_length(before.substr(line_start)) + 1};
}

CsvReader::CsvReader(ByteSource& source, std::size_t block_size, CsvDialect dialect, std::size_t max_record_bytes)
    : source_(source),
      block_size_(std::max<std::size_t>(block_size, 16)),
      dialect_(dialect),
      max_record_(std::max<std::size_t>(max_record_bytes, 1)) {
  assert(dialect_.delimiter != '"' && dialect_.delimiter != '\r' && dialect_.delimiter != '\n');
}

std::size_t CsvReader::find_separator(std::string_view text, std::size_t from) const {
  return byte_words::find_any(text, from, dialect_.delimiter, '\n');
}

void CsvReader::read_more(std::size_t at_least) {
  quote_known_ = false;
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  // Room for all of it at once: growing a string fills the new room, and
  // doing that for every read of a source that gives little at a time (a
  // pipe) would cost more than the reads.
  const std::size_t old = buffer_.size();
  const std::size_t room = std::max(block_size_, at_least);
  buffer_.resize(old + room);
  std::size_t got = 0;
  try {
    // A pipe whose writer pauses is not waited for once bytes came: the
    // records among them are answered first.
    while (!eof_ && got < at_least && (got == 0 || source_.ready())) {
      const std::size_t n = source_.read(buffer_.data() + old + got, room - got);
      got += n;
      if (n == 0) eof_ = true;
    }
  } catch (...) {
    buffer_.resize(old + got);
    throw;
  }
  buffer_.resize(old + got);
  if (!started_ && (buffer_.size() >= kBom.size() || eof_ || !kBom.starts_with(buffer_))) {
    started_ = true;
    if (std::string_view(buffer_).starts_with(kBom)) pos_ = kBom.size();
  }
}

bool CsvReader::next(CsvRecord& record) {
  if (!started_) read_more(kBom.size());
  for (;;) {
    if (skipping_ && !skip_to_line_end()) {
      read_more(block_size_);
      continue;
    }
    if (pos_ == buffer_.size()) {
      if (eof_) return false;
      read_more(block_size_);
      continue;
    }
    if (parse(record) == Parse::kRecord) return true;
    // The record runs past the buffered bytes, all of which are its own
    // but perhaps a CR before a line end still to come.
    const std::size_t buffered = buffer_.size() - pos_;
    if (buffered - 1 > max_record_) {
      refuse_too_long(record);
      return true;
    }
    // Read at least as much again as it holds so far, so a long record is
    // parsed a bounded number of times.
    read_more(std::max(block_size_, buffered));
  }
}

void CsvReader::refuse_too_long(CsvRecord& record) {
  if (too_long_problem_.empty()) too_long_problem_ = too_long_row_text(max_record_);
  record_start_ = pos_;
  record.line = line_;
  record.text = std::string_view(buffer_.data() + pos_, 0);
  record.fields.assign(1, record.text);
  record.field_starts.assign(1, 0);
  record.problem = too_long_problem_;
  record.too_long = true;
  // The byte at the limit is still the record's: the skip starts there, and
  // line breaks in quotes before it still count.
  const std::size_t from = pos_ + max_record_;
  line_ += static_cast<std::size_t>(std::count(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                               buffer_.begin() + static_cast<std::ptrdiff_t>(from), '\n'));
  pos_ = from;
  skipping_ = true;
}

bool CsvReader::skip_to_line_end() {
  const char* const start = buffer_.data() + pos_;
  const void* lf = std::memchr(start, '\n', buffer_.size() - pos_);
  if (lf) {
    pos_ += static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1;
    ++line_;
    skipping_ = false;
  } else {
    pos_ = buffer_.size();  // dropped by the next read
    skipping_ = !eof_;
  }
  return !skipping_;
}

void CsvReader::reread_after_first_line(const CsvRecord& record) {
  // The record's bytes are still in the buffer: only the next call reads more.
  assert(record.text.data() == buffer_.data() + record_start_);
  const std::size_t lf = record.text.find('\n');
  if (lf == std::string_view::npos) return;
  pos_ = record_start_ + lf + 1;
  line_ = record.line + 1;
}

std::string_view CsvReader::plain_lines(std::size_t& first_line) {
  if (!started_) read_more(kBom.size());
  first_line = line_;
  if (skipping_) return {};  // next() passes over the rest first
  if (pos_ == buffer_.size() && !eof_) read_more(block_size_);
  const char* const start = buffer_.data() + pos_;
  const std::size_t left = buffer_.size() - pos_;
  // The first quote is looked for once per buffer, not once per call: a
  // caller that takes the lines a block at a time would scan the rest of
  // the buffer again for each block.
  if (dialect_.quotes && (!quote_known_ || quote_at_ < pos_)) {
    const void* quote = std::memchr(start, '"', left);
    quote_at_ = quote ? pos_ + static_cast<std::size_t>(static_cast<const char*>(quote) - start) : buffer_.size();
    quote_known_ = true;
  }
  const std::size_t plain = dialect_.quotes ? quote_at_ - pos_ : left;
  const void* last_lf = ::memrchr(start, '\n', plain);
  if (!last_lf) return {};
  return {start, static_cast<std::size_t>(static_cast<const char*>(last_lf) - start) + 1};
}

CsvReader::Parse CsvReader::parse(CsvRecord& record) {
  const std::string_view text(buffer_);
  const char delimiter = dialect_.delimiter;
  spans_.clear();
  scratch_.clear();
  record.problem = {};
  record.too_long = false;
  std::size_t i = pos_;
  bool quoted = false;  // only a quoted field can hold a line break
  std::size_t content_end = pos_;
  for (;;) {
    std::size_t opening_quote = std::string_view::npos;
    if (dialect_.quotes) {
      std::size_t j = i;
      if (dialect_.spaces_around_quotes) {
        while (j < text.size() && text[j] == ' ') ++j;
        if (j == text.size() && !eof_) return Parse::kNeedMore;
      }
      if (j < text.size() && text[j] == '"') opening_quote = j;
    }
    if (opening_quote != std::string_view::npos) {
      quoted = true;
      // Quoted field: the value runs to the next quote that is not doubled.
      FieldSpan span{false, opening_quote + 1, 0, opening_quote + 1};
      std::size_t from = opening_quote + 1;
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
            span.in_scratch = true;
            span.offset = scratch_.size();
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
        if (dialect_.spaces_around_quotes) {
          while (i < text.size() && text[i] == ' ') ++i;
          if (i == text.size() && !eof_) return Parse::kNeedMore;
        }
        break;
      }
      if (i < text.size() && text[i] != delimiter && text[i] != '\n' &&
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
          span.in_scratch = true;
          span.offset = scratch_.size();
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
      spans_.push_back({false, i, value_end - i, i});
      i = value_end;
    }
    // At a separator: a delimiter starts another field, a line end or the
    // end of the input ends the record.
    if (i < text.size() && text[i] == delimiter) {
      ++i;
      if (i == text.size() && !eof_) return Parse::kNeedMore;
      continue;
    }
    content_end = i;
    if (i < text.size()) i += text[i] == '\r' ? 2 : 1;  // CR LF (checked above) or LF
    break;
  }
  if (content_end - pos_ > max_record_) {
    // Whole in the buffer, but refused as the same record read in smaller
    // blocks would be.
    refuse_too_long(record);
    return Parse::kRecord;
  }

  record_start_ = pos_;
  record.line = line_;
  record.text = text.substr(pos_, content_end - pos_);
  line_ += quoted ? static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(pos_),
                                                       text.begin() + static_cast<std::ptrdiff_t>(i), '\n'))
                 : 1;
  pos_ = i;
  record.fields.clear();
  record.field_starts.clear();
  for (const FieldSpan& s : spans_) {
    record.fields.push_back(s.in_scratch ? std::string_view(scratch_).substr(s.offset, s.size)
                                         : text.substr(s.offset, s.size));
    record.field_starts.push_back(s.start - record_start_);
  }
  return Parse::kRecord;
}

}  // namespace pevro
