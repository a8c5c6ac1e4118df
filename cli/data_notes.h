// What a run says once, before any row, about its data file: that there is
// none (and where it was looked for), that it cannot be opened or read to
// its end (from which line), that its place names are UTF-8 where the
// file's text is GBK, or that it is a phone.dat file, a table or a
// workbook, of which pevro-data makes a data file. The rows' own outcomes
// then carry no message of their own.
#pragma once

#include <string>

#include "indexed_lookup.h"
#include "data_search.h"

namespace pevro::cli {

// Appends the lines for standard error.
void note_data_file(const SearchingDataFileSystem& files, const IndexedLookup& lookup, std::string& diagnostics);

// Whether the run has no data at all: no data file, one that cannot be
// opened, or one that fails at its first record.
bool run_has_no_data(const SearchingDataFileSystem& files, const IndexedLookup& lookup);

}  // namespace pevro::cli
