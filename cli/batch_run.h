// One run of pevro-lookup once its command line is read: the output and
// the input opened and checked before any work, the data file read once,
// every row answered in order, the output put in place, the summary, and
// the exit status.
#pragma once

#include "options.h"

namespace pevro::cli {

// Returns the exit status (exit_status.h). Standard output is the caller's
// to close.
int run_batch(const Options& options);

}  // namespace pevro::cli
