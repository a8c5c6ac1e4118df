// Any bytes as a typed text and a data file through the whole query, with the
// file's reads, open and close failing on demand. Whatever happens, the query
// ends in one of its five outcomes, releases the file, and (when nothing
// failed underneath it) answers exactly what the reference reader answers.
//
// Input layout: a control byte, a parameter byte, the typed text up to the
// first LF, then the data file.
//   control bits 0-1: largest read the file serves (1, 7, 128 or 64 KiB bytes)
//   control bit 2:    no data file
//   control bit 3:    the open fails (errno from the parameter byte)
//   control bit 4:    a read fails once parameter * 3 bytes were served
//   control bit 5:    the close fails
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io_failure.h"
#include "fake_window.h"
#include "fuzz_check.h"
#include "memory_files.h"
#include "messages.h"
#include "number_query.h"
#include "reference_rules.h"

namespace {

using pevro::testing::Faults;
using pevro::testing::MemoryFiles;
using pevro::testing::FakeWindow;

constexpr int kErrnos[] = {ENOENT, EACCES, EPERM, EMFILE, ENFILE, ENAMETOOLONG, ENOSPC, EIO, EISDIR, ENXIO};

const std::string kUnknownGbk(pevro::text::kUnknownGbk);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t control = data[0];
  const std::uint8_t param = data[1];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t lf = rest.find('\n');
  const std::string input(rest.substr(0, lf));
  const std::string_view file = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);

  Faults faults;
  constexpr std::size_t kBlocks[] = {1, 7, 128, 1 << 16};
  faults.block = kBlocks[control & 3];
  const bool present = (control & 4) == 0;
  const int chosen_errno = kErrnos[param % std::size(kErrnos)];
  if (control & 8) faults.open_errno = chosen_errno;
  if (control & 16) {
    faults.fail_after = static_cast<std::size_t>(param) * 3;
    faults.read_errno = chosen_errno;
  }
  if (control & 32) faults.close_errno = chosen_errno;
  const bool any_fault = (control & (8 | 16 | 32)) != 0;

  MemoryFiles files(std::string(file), faults, present);
  FakeWindow window(input);
  std::optional<pevro::QueryOutcome> outcome;
  std::optional<int> failure_code;
  std::string failure_message;
  try {
    outcome = pevro::run_number_query(window, files);
  } catch (const pevro::IoFailure& failure) {
    failure_code = failure.code();
    failure_message = failure.what();
  }
  // Anything else thrown escapes here and libFuzzer reports it.

  // The input is always selected first; the file never outlives the query.
  FUZZ_CHECK(window.calls.size() >= 2 && window.calls.front() == "select_and_focus");
  FUZZ_CHECK(files.counts.live == 0);
  FUZZ_CHECK(files.counts.opens <= 1);

  const bool accepted = pevro::reference::convert(input).value >= 1'000'000;
  if (!accepted) {
    FUZZ_CHECK(outcome == pevro::QueryOutcome::kRejected);
    FUZZ_CHECK(window.message == (std::vector<std::string>{"输入错误", "请检查(号码要有效)"}));
    FUZZ_CHECK(window.result.empty() && files.counts.opens == 0);
    return 0;
  }
  if (!present) {
    FUZZ_CHECK(outcome == pevro::QueryOutcome::kDataFileMissing);
    FUZZ_CHECK(window.message == (std::vector<std::string>{"数据文件丢失", "请检查"}));
    FUZZ_CHECK(window.result.empty() && files.counts.opens == 0);
    return 0;
  }
  FUZZ_CHECK(window.message.empty());
  FUZZ_CHECK(files.counts.opens == 1);

  if (failure_code) {
    // A failure of the open, a read or the close, or a malformed record.
    // Only a failing close comes after the result was shown.
    const pevro::IoFailure injected = pevro::IoFailure::from_errno(chosen_errno);
    const bool malformed = *failure_code == pevro::io_code::kInvalidNumericInput &&
                           failure_message == "Invalid numeric input";
    const bool from_below = any_fault && *failure_code == injected.code() && failure_message == injected.what();
    FUZZ_CHECK(malformed || from_below);
    if (!window.result.empty()) FUZZ_CHECK((control & 32) && files.counts.close_calls == 1);
    if (faults.open_errno) FUZZ_CHECK(window.result.empty());
  } else {
    FUZZ_CHECK(outcome == pevro::QueryOutcome::kFound || outcome == pevro::QueryOutcome::kNotFound);
    FUZZ_CHECK(window.result.size() == 4);
    FUZZ_CHECK(files.counts.close_calls == 1);
  }

  if (any_fault) return 0;
  // Nothing failed underneath: the answer is the reference reader's.
  const pevro::reference::ScanResult want =
      pevro::reference::scan(file, pevro::reference::convert(std::string_view(input).substr(0, 7)).value);
  if (want.failure) {
    FUZZ_CHECK(failure_code == want.failure);
    FUZZ_CHECK(window.result.empty());
  } else if (want.found) {
    FUZZ_CHECK(outcome == pevro::QueryOutcome::kFound);
    FUZZ_CHECK(window.result == pevro::reference::split(want.region));
  } else {
    FUZZ_CHECK(outcome == pevro::QueryOutcome::kNotFound);
    FUZZ_CHECK(window.result == std::vector<std::string>(4, kUnknownGbk));
  }
  return 0;
}
