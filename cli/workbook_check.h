// A look at a workbook libxlsxwriter closed without an error, before it is
// taken for whole. The library assembles each part in a working file whose
// writes it never checks, so a disk that fills up while it copies a sheet's
// rows (and empties again once it drops the rows' own working file) leaves
// a part cut short inside a zip it writes and closes as if nothing
// happened. A write that failed loses its bytes, so a part cut that way
// ends inside a tag or an element, or is shorter than the rows put in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pevro::cli {

// The first part of the workbook at `path` that is cut short, as a message
// ("xl/worksheets/sheet1.xml is cut short"), or nothing when every part
// ends as the XML it began and each sheet N (xl/worksheets/sheetN.xml) is
// longer than sheet_row_bytes[N - 1], the bytes of its rows alone. A file
// that is no zip as the library writes one is a fault too.
std::optional<std::string> cut_workbook_part(const std::string& path, const std::vector<std::uint64_t>& sheet_row_bytes);

}  // namespace pevro::cli
