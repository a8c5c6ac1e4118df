// The summary --summary prints on standard error and --summary-json writes:
// what the run's rows came to, and the rows found by province and by card
// type.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "pevro/pevro.h"
#include "run_counts.h"

namespace pevro::cli {

struct RunSummaryInput {
  const RunCounts& counts;
  std::span<const Answer> places;  // the regions counts.found_by_region counts, as printed
  std::string encoding;          // the input's, as the summary names it
  const Info* data_file = nullptr;  // the data file answered from; null: none
};

// A few lines for standard error, each count first, so that Chinese names
// need no column widths.
std::string summary_text(const RunSummaryInput& run);
// One JSON object, its counts by name in descending order.
std::string summary_json(const RunSummaryInput& run);

}  // namespace pevro::cli
