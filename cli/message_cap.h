// The lines said about rows on standard error, capped: the first `most`
// are written, in row order, and the rest only counted, so that a file
// refused throughout does not drown the one line that says what to do (the
// summary counts every row). The cap stands where a row's lines join the
// run's, one row after another, on one thread or several.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace pevro::cli {

class MessageCap {
 public:
  // How many lines a run names rows in, unless told otherwise (--quiet: none).
  static constexpr std::uint64_t kRowLines = 1000;

  explicit MessageCap(std::uint64_t most = std::numeric_limits<std::uint64_t>::max()) : most_(most) {}

  // Appends the whole lines of `lines` to `into` while the cap allows, and
  // counts those past it.
  void pass(std::string_view lines, std::string& into);
  // The lines left out so far.
  std::uint64_t left_out() const { return left_out_; }

 private:
  std::uint64_t most_;
  std::uint64_t passed_ = 0;
  std::uint64_t left_out_ = 0;
};

}  // namespace pevro::cli
