// What a pevro::Database holds, and the ways in that only the project's own
// programs take: a database built from any ByteSource (the tests' files
// that fail on demand), its index, and its answers by the index's key
// (the window's rule, which the public header leaves out). Not installed.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "byte_words.h"
#include "first_match_index.h"
#include "number_normalizer.h"
#include "pevro/pevro.h"

namespace pevro::detail {

// The layout of the answer codes: first one code per distinct place text
// of the data file (the index's region numbers, so a found answer's code is
// its region), then not found, then one per refusal, then the data error.
struct DatabaseState {
  // Reads the records of `source` and decodes everything the lookups hand
  // out. Facts about the file that only a descriptor can give (its size,
  // time and opening bytes, the line of a malformed record, and whether a
  // file that fails at once is a phone.dat) come from `source` when it is
  // an FdSource, and stay empty otherwise.
  DatabaseState(ByteSource& source, std::filesystem::path path);

  AnswerCode not_found_code() const { return places; }
  AnswerCode rejected_code(Refusal refusal) const { return places + static_cast<AnswerCode>(refusal); }
  AnswerCode data_error_code() const { return places + static_cast<AnswerCode>(kRefusalCount); }

  // The code of a key the number read gave.
  AnswerCode code_of_key(std::int32_t key) const {
    const FirstMatchIndex::Hit hit = index.find(key);
    if (hit.region != FirstMatchIndex::kNoRegion) return hit.region;
    return hit.failure ? data_error_code() : not_found_code();
  }

  // A number as written. Nearly every one is eleven plain digits from 1,
  // which the written rules read as themselves; the rest go through them.
  // Gives a key (>= 0) to look up, or, as -1 - code, an answer already
  // known.
  std::int64_t key_or_code(std::string_view written) const noexcept {
    if (written.size() == 11 && written[0] == '1') {
      // Two overlapping words cover the eleven bytes.
      const std::uint64_t word = byte_words::load(written.data());
      if (byte_words::all_digits(word) && byte_words::all_digits(byte_words::load(written.data() + 3))) {
        return byte_words::eight_digit_value(word) / 10;
      }
    }
    return slow_key_or_code(written);
  }
  // A number held as an integer, as its decimal digits are written.
  std::int64_t key_or_code(std::int64_t number) const noexcept {
    constexpr std::int64_t kFirst = 10'000'000'000;
    constexpr std::int64_t kLast = 19'999'999'999;
    if (number >= kFirst && number <= kLast) return number / 10'000;
    return slow_key_or_code(number);
  }
  AnswerCode code_of(std::int64_t key_or_code) const {
    return key_or_code >= 0 ? code_of_key(static_cast<std::int32_t>(key_or_code))
                            : static_cast<AnswerCode>(-1 - key_or_code);
  }

  std::int64_t slow_key_or_code(std::string_view written) const noexcept;
  std::int64_t slow_key_or_code(std::int64_t number) const noexcept;

  FirstMatchIndex index;
  AnswerCode places = 0;  // the index's region count
  Info info;
  // By code. Their texts point into the values below and into the fixed
  // texts of the library.
  std::vector<Answer> answers;
  // By AnswerColumn: the categories' values and codes, and the place
  // fields' texts the values point into.
  std::array<std::vector<std::string_view>, 6> category_values;
  std::array<std::vector<std::int32_t>, 6> category_codes;
  std::array<std::vector<std::string>, 4> field_texts;
  std::string data_error_reason;
};

struct DatabaseAccess {
  static std::shared_ptr<const Database> make(std::unique_ptr<const DatabaseState> state) {
    return std::shared_ptr<const Database>(new Database(std::move(state)));
  }
  static const DatabaseState& state(const Database& database) { return *database.state_; }
};

}  // namespace pevro::detail
