/*
 * Hands out queries, lines and records step by step, offering a run of lines without removing it
 * until took() does, but counting a single query or record as given at once.
 */
#include "row_source.h"

namespace pevro::cli {

RowsIn QueryRows::next(bool) {
  if (next_ == queries_.size()) return {};
  const std::string& query = queries_[next_];
  const std::size_t line = first_line_ == 0 ? 0 : first_line_ + next_;
  ++next_;
  if (query.size() > max_bytes_) return {.kind = RowsIn::Kind::kTooLong, .line = line};
  return {.kind = RowsIn::Kind::kQuery, .text = query, .line = line};
}

RowsIn TextLines::next(bool) {
  if (lines_.empty()) return {};
  return {.kind = RowsIn::Kind::kLines, .text = lines_, .line = before_};
}

RowsIn LineRows::next(bool) {
  if (!pending_.empty() || input_.next_lines(pending_)) {
    return {.kind = RowsIn::Kind::kLines, .text = pending_, .line = lines_};
  }
  std::string_view line;
  switch (input_.next(line)) {
    case LineInput::Read::kEnd: return {};
    // Counted here, because took() is for kLines alone.
    case LineInput::Read::kTooLong: return {.kind = RowsIn::Kind::kTooLong, .line = ++lines_};
    case LineInput::Read::kLine: break;
  }
  return {.kind = RowsIn::Kind::kQuery, .text = line, .line = ++lines_};
}

RowsIn TableRows::next(bool lines_welcome) {
  if (lines_ && lines_welcome) {
    std::size_t first_line = 0;
    if (const std::string_view lines = reader_.plain_lines(first_line); !lines.empty()) {
      return {.kind = RowsIn::Kind::kLines, .text = lines, .line = first_line - 1};
    }
  }
  if (!reader_.next(record_)) return {};
  return {.kind = RowsIn::Kind::kRecord, .record = &record_};
}

}  // namespace pevro::cli
