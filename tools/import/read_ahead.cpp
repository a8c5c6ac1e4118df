#include "import/read_ahead.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"

namespace pevro::tools {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

bool ReadAhead::read_more() {
  char block[4096];
  const std::size_t got = source_.read(block, sizeof block);
  head_.append(block, got);
  ended_ = got == 0;
  return !ended_;
}

std::string_view ReadAhead::ahead(std::size_t size) {
  while (head_.size() < size && !ended_ && read_more()) {
  }
  return std::string_view(head_).substr(0, std::min(size, head_.size()));
}

std::string_view ReadAhead::first_row(std::size_t limit) {
  std::size_t line_start = 0;
  for (;;) {
    const std::string_view head(head_);
    if (line_start == 0 && head.starts_with(kBom)) line_start = kBom.size();
    for (std::size_t lf; (lf = head.find('\n', line_start)) != std::string_view::npos; line_start = lf + 1) {
      const std::string_view line = head.substr(line_start, lf - line_start);
      if (!trim(line).empty()) return line;
    }
    if (ended_ || head.size() > limit) return head.substr(std::min(line_start, head.size()));
    read_more();
  }
}

std::size_t ReadAhead::read(char* buffer, std::size_t size) {
  if (given_ == head_.size()) {
    if (ended_) return 0;
    if (!head_.empty()) {
      std::string().swap(head_);  // given out whole: its memory goes back
      given_ = 0;
    }
    passed_head_ = true;
    return source_.read(buffer, size);
  }
  const std::size_t n = std::min(size, head_.size() - given_);
  std::memcpy(buffer, head_.data() + given_, n);
  given_ += n;
  return n;
}

bool ReadAhead::restart() {
  if (passed_head_) return false;
  given_ = 0;
  return true;
}

void ReadAhead::forget() {
  std::string().swap(head_);
  given_ = 0;
  ended_ = false;
  passed_head_ = false;
}

bool ReadAheadInput::rewind() {
  if (ahead_.restart()) return true;
  if (!input_.rewind()) return false;
  ahead_.forget();
  return true;
}

}  // namespace pevro::tools
