// What a file given to check is when it is no data file but something
// another command reads: a table (of prefixes for import, of phone numbers
// for pevro-lookup), a phone.dat, a workbook. Said once, with the command
// that reads it, where reading it as a data file would report every line
// of it.
#pragma once

#include <optional>
#include <string>

#include "check/finding.h"

namespace pevro::tools {

// The finding that says so, on the line that shows it; nothing for a data
// file (however damaged: its records fail one by one, by line) and for a
// file that cannot be read (check says why).
std::optional<Finding> not_a_data_file(const std::string& path);

}  // namespace pevro::tools
