// The number query: from the typed text to one of five outcomes, acting on
// the window only through QueryServices.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data_file_system.h"
#include "byte_words.h"

namespace pevro {

// What the query needs from the window. Field texts are raw GBK bytes as
// they stand in the data file ("未知" included, in GBK); message texts are
// UTF-8.
class QueryServices {
 public:
  virtual ~QueryServices() = default;
  virtual std::string input_text() = 0;
  virtual void select_and_focus_input() = 0;
  virtual void show_message(std::string_view text, std::string_view caption) = 0;
  virtual void show_result(std::string_view province, std::string_view city,
                           std::string_view area_code, std::string_view card_type) = 0;
};

// The fifth outcome, an I/O failure, leaves the query as an IoFailure.
enum class QueryOutcome { kRejected, kDataFileMissing, kFound, kNotFound };

inline constexpr std::int32_t kSmallestNumber = 1'000'000;
inline constexpr std::size_t kKeyLength = 7;

// The input check: the whole text's value must be at least 1,000,000.
bool is_acceptable_number(std::string_view input) noexcept;
// The lookup key: the value of the first seven bytes.
std::int32_t lookup_key(std::string_view input) noexcept;

// Both at once, as a batch asks them of every row: the input check's verdict
// and, when it passes, the key.
struct TypedNumber {
  bool accepted = false;
  std::int32_t key = 0;  // lookup_key(), when accepted
};
TypedNumber read_typed_number_slowly(std::string_view input) noexcept;
inline TypedNumber read_typed_number(std::string_view input) noexcept {
  // Nearly every typed number is a mobile number: eight digits or more, the
  // first not 0. Then the key is the value of the first seven, and the input
  // check passes: the conversion takes digits while they fit, so the value
  // only grows from the first seven's million or more, except where it wraps
  // past 2^31 - 1, which only "214748364" followed by 8 or 9 reaches.
  // Batches ask this of every row, so this much is inline.
  if (input.size() >= 8 && input[0] != '0') {
    const std::uint64_t word = byte_words::load(input.data());
    if (byte_words::all_digits(word)) {
      const std::uint32_t first_eight = byte_words::eight_digit_value(word);
      const bool wraps = first_eight == 21474836 && input.size() >= 10 && input[8] == '4' &&
                         (input[9] == '8' || input[9] == '9');
      if (wraps) return {};
      return {true, static_cast<std::int32_t>(first_eight / 10)};
    }
  }
  return read_typed_number_slowly(input);
}

// Runs one query. Throws IoFailure (after closing the file) when the open, a
// read or the close fails; results already shown stay shown.
QueryOutcome run_number_query(QueryServices& window, DataFileSystem& files);

// The scan alone: opens nothing, reads `stream`'s records until the first
// covering one. Returns true and fills `region` on a match; throws IoFailure
// on a malformed record or read error before that.
class ByteStream;
bool scan_for_key(ByteStream& stream, std::int32_t key, std::string& region);

}  // namespace pevro
