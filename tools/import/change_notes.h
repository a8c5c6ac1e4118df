// What a reader did to a file's rows beyond copying them, in the words the
// user reads, so that no change and no row left out goes unsaid: import and
// merge print these for each file they read.
#pragma once

#include <string>
#include <vector>

#include "import/import_result.h"

namespace pevro::tools {

// One message a change, each naming `path` where it is about the file
// ("x.csv: wrote the province of 3 rows in its short form ..."). Rows left
// out for a problem are not among them: those are named one by one; nor is
// how the text was read (ImportResult::text_notes), said before them since
// it may explain them.
std::vector<std::string> change_notes(const std::string& path, const ImportResult& result);

}  // namespace pevro::tools
