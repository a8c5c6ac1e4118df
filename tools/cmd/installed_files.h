// The files installed beside the program (share/pevro/ under its prefix),
// or the build's own copies when the program runs from its build folder.
#pragma once

#include <string>

namespace pevro::tools {

// `name` in the installed data folder when it is a regular file there,
// else `built`.
std::string installed_or_built(const std::string& name, const std::string& built);

// The default data set: the installed pevro.dat, or the build's.
std::string default_data_file();

// The segment table pevro-data build reads: the installed one, or the
// source tree's.
std::string default_segment_table();

}  // namespace pevro::tools
