// What a run's rows came to, counted as they are printed: the summary's
// figures and the exit status come from here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "indexed_lookup.h"

namespace pevro::cli {

struct RunCounts {
  std::uint64_t rows = 0;  // answered rows; a table's header is none
  std::vector<std::uint64_t> found_by_region;  // by the index's region number
  std::uint64_t not_found = 0;
  // Rejected rows by the kind of their reason: its text where that is fixed.
  std::map<std::string, std::uint64_t, std::less<>> rejected;
  std::uint64_t missing_data = 0;
  std::uint64_t io_error = 0;
  std::uint64_t too_long_rows = 0;  // among the rejected, rows past the length limit
  std::uint64_t short_rows = 0;  // table rows padded to the header's width
  std::uint64_t long_rows = 0;   // table rows with fields past it
  // Fields other than a row's number that did not decode, whose rows were
  // answered all the same.
  std::uint64_t undecodable_cells = 0;
  // The input's first kSurveyedRows rows, for the word that the number's
  // column holds no numbers: how many there were, how many of them were
  // refused, and among those, by field (from 0), how many had a field
  // elsewhere that reads as a mobile number.
  static constexpr std::uint64_t kSurveyedRows = 1000;
  std::uint64_t surveyed_rows = 0;
  std::uint64_t surveyed_refused = 0;
  std::vector<std::uint64_t> numbers_elsewhere;

  // A found or not found answer; the row printed the short way.
  void count_answered(const IndexedAnswer& answer) {
    ++rows;
    if (answer.outcome == QueryOutcome::kFound) {
      ++found_by_region[answer.region];
    } else {
      ++not_found;
    }
  }
  void count_rejected(std::string_view reason) {
    ++rows;
    const auto it = rejected.find(reason);
    if (it != rejected.end()) {
      ++it->second;
    } else {
      rejected.emplace(reason, 1);
    }
  }

  // Another part of the same run's rows, counted apart (on another thread).
  void add(const RunCounts& other) {
    rows += other.rows;
    for (std::size_t i = 0; i < other.found_by_region.size() && i < found_by_region.size(); ++i) {
      found_by_region[i] += other.found_by_region[i];
    }
    not_found += other.not_found;
    for (const auto& [reason, n] : other.rejected) {
      const auto it = rejected.find(reason);
      if (it != rejected.end()) {
        it->second += n;
      } else {
        rejected.emplace(reason, n);
      }
    }
    missing_data += other.missing_data;
    io_error += other.io_error;
    too_long_rows += other.too_long_rows;
    short_rows += other.short_rows;
    long_rows += other.long_rows;
    undecodable_cells += other.undecodable_cells;
    surveyed_rows += other.surveyed_rows;
    surveyed_refused += other.surveyed_refused;
    if (numbers_elsewhere.size() < other.numbers_elsewhere.size()) numbers_elsewhere.resize(other.numbers_elsewhere.size());
    for (std::size_t i = 0; i < other.numbers_elsewhere.size(); ++i) numbers_elsewhere[i] += other.numbers_elsewhere[i];
  }

  std::uint64_t rejected_total() const {
    std::uint64_t total = 0;
    for (const auto& [reason, n] : rejected) total += n;
    return total;
  }
};

}  // namespace pevro::cli
