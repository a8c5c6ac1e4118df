#include "printed_row.h"

namespace pevro::cli {

RowOutcome row_outcome(const IndexedAnswer& answer) {
  if (answer.failed()) return RowOutcome::kIoError;
  switch (answer.outcome) {
    case QueryOutcome::kFound: return RowOutcome::kFound;
    case QueryOutcome::kNotFound: return RowOutcome::kNotFound;
    case QueryOutcome::kRejected: return RowOutcome::kRejected;
    case QueryOutcome::kDataFileMissing: return RowOutcome::kMissingData;
  }
  return RowOutcome::kIoError;
}

std::string_view outcome_name(RowOutcome outcome) {
  switch (outcome) {
    case RowOutcome::kFound: return "found";
    case RowOutcome::kNotFound: return "not_found";
    case RowOutcome::kRejected: return "rejected";
    case RowOutcome::kMissingData: return "missing_data";
    case RowOutcome::kIoError: return "io_error";
  }
  return "io_error";
}

}  // namespace pevro::cli
