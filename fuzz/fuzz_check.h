// Checks inside fuzz targets: a failed one stops the target with a message
// libFuzzer reports as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace pevro::fuzzing {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace pevro::fuzzing

#define FUZZ_CHECK(cond)                        \
  do {                                          \
    if (!(cond)) ::pevro::fuzzing::fail(#cond); \
  } while (0)
