#include "message_cap.h"

#include <algorithm>

namespace pevro::cli {

void MessageCap::pass(std::string_view lines, std::string& into) {
  while (!lines.empty()) {
    const std::size_t lf = lines.find('\n');
    const std::size_t end = lf == std::string_view::npos ? lines.size() : lf + 1;
    if (passed_ < most_) {
      ++passed_;
      into.append(lines.substr(0, end));
    } else {
      ++left_out_;
    }
    lines.remove_prefix(end);
  }
}

}  // namespace pevro::cli
