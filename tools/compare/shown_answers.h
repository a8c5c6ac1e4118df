// A data file's answers as the window shows them, for diff, which compares
// what users see rather than what import would write: each record's text
// cut into four fields as a query cuts it and decoded from GBK, whatever
// rule it breaks. Keys outside 1000000..9999999 are left out: no typed
// number falls there.
#pragma once

#include "datafile/answered_keys.h"
#include "import/import_result.h"

namespace pevro::tools {

ImportResult shown_answers(const DataFileAnswers& answers);

}  // namespace pevro::tools
