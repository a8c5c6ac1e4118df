// A data file as import and merge read it: what queries answer (the first
// record that covers a key wins), each record's text held to the rules a
// CSV field is held to and written in the default set's names. So a data
// file read and written again answers every query as before, and what it
// leaves out is said: records whose text fails a rule (by line), records no
// query reaches, keys outside the 7-digit prefixes, text after a 0x1A mark.
#pragma once

#include <string_view>

#include "byte_source.h"
#include "common/failure.h"
#include "import/import_result.h"

namespace pevro::tools {

// Reads `source` to its end, as a stream. Fails, with the line, where
// queries fail (a bound that is not a number) and at a line longer than the
// row limit.
Result<ImportResult> import_data_file(ByteSource& source);

// Whether `bytes` read as a data file's lines: the first line that is not
// blank is two decimal numbers and a text after a space, and none of the
// first lines holds a tab or a comma, which every CSV or TSV row of five or
// six columns has.
bool looks_like_data_file(std::string_view bytes);

}  // namespace pevro::tools
