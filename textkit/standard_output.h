// The end of a program's standard output, as GNU tools end it: whatever is
// still buffered is written and the descriptor closed, and a failure there
// (a full disk, a closed descriptor) becomes a message and a failing exit
// status instead of a report that silently stops short. A reader that went
// away (EPIPE, as with `| head -1`) is no failure: it has what it wanted.
#pragma once

#include <string_view>

namespace pevro {

// Flushes std::cout and stdout and closes standard output. Returns `status`
// when all of it was written or the reader went away; otherwise prints
// "PROGRAM: cannot write to standard output: REASON" on standard error and
// returns `failed_status`. Call it once, on the way out of main.
int finish_standard_output(std::string_view program, int status, int failed_status);

}  // namespace pevro
