// What a reader did to a file's rows beyond copying them, in the words the
// user reads, so that no change and no row left out goes unsaid: import and
// merge print these for each file they read.
#pragma once

#include <string>
#include <vector>

#include "import/import_result.h"

namespace pevro::tools {

// One message a change, each naming `path` where it is about the file
// ("x.csv is not UTF-8 (line 3); read it as GB18030 ..."). Rows left out
// for a problem are not among them: those are named one by one.
std::vector<std::string> change_notes(const std::string& path, const ImportResult& result);

}  // namespace pevro::tools
