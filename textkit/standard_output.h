// The end of a program's standard output, as GNU tools end it: whatever is
// still buffered is written and the descriptor closed, and a failure there
// (a full disk, a closed descriptor) becomes a message and a failing exit
// status instead of a report that silently stops short. A reader that went
// away (EPIPE, as with `| head -1`) is no failure: it has what it wanted.
#pragma once

#include <string_view>

namespace pevro {

// Call first in main. A standard descriptor the program was started without
// (`>&-`) is taken by /dev/null opened the other way round, so that no file
// the program opens lands on it (a data file taken for standard output
// would be written into, or seen as an output that is an input), while a
// write to standard output still fails as on a closed descriptor (EBADF).
void hold_closed_standard_descriptors();

// Whether `fd` (0, 1 or 2) is one the program was started without and
// hold_closed_standard_descriptors() holds: /dev/stdout named as an output
// is then a closed descriptor, not a file open for reading.
bool started_closed(int fd);

// Flushes std::cout and stdout and closes standard output. Returns `status`
// when all of it was written or the reader went away; otherwise prints
// "PROGRAM: cannot write to standard output: REASON" on standard error and
// returns `failed_status`. Call it once, on the way out of main.
int finish_standard_output(std::string_view program, int status, int failed_status);

}  // namespace pevro
