#include "data_notes.h"

#include "data_file_hints.h"
#include "io_failure.h"
#include "system_error_text.h"

namespace pevro::cli {
namespace {

std::string without_full_stop(std::string text) {
  if (text.ends_with('.')) text.pop_back();
  return text;
}

}  // namespace

void note_data_file(const SearchingDataFileSystem& files, const IndexedLookup& lookup, std::string& diagnostics) {
  if (!files.found()) {
    diagnostics += "pevro-lookup: no data file; looked for:\n";
    for (const std::string& place : files.places_tried()) diagnostics += "  " + place + "\n";
    return;
  }
  const std::string& path = *files.found();
  if (files.open_failure()) {
    diagnostics += "pevro-lookup: cannot open the data file " + path + ": " +
                   failure_text(*files.open_failure()) + "\n";
    return;
  }
  const FirstMatchIndex& index = lookup.index();
  if (const IoFailure* failure = index.tail_failure()) {
    diagnostics += "pevro-lookup: the data file " + path + " cannot be read after record " +
                   std::to_string(index.record_count()) + " (" + without_full_stop(failure_text(*failure)) +
                   "); numbers that no earlier record covers answer io_error\n";
    if (index.record_count() == 0 && looks_like_phone_dat(path)) {
      diagnostics += "pevro-lookup: " + phone_dat_hint(path) + "\n";
    }
  }
  if (region_texts_are_utf8(index)) {
    diagnostics += "pevro-lookup: " + utf8_places_hint(path) + "\n";
  }
}

bool run_has_no_data(const SearchingDataFileSystem& files, const IndexedLookup& lookup) {
  if (!files.found() || files.open_failure()) return true;
  return lookup.index().tail_failure() && lookup.index().record_count() == 0;
}

}  // namespace pevro::cli
