#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suite, the same
# suite under the sanitizers, and a short fuzz run.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
cd "$ROOT"

install_missing_packages

passed=0
# run_suite BUILD_DIR: runs that build's tests and adds them to the count.
run_suite() {
  local log
  log=$(mktemp)
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$1" --output-on-failure -j"$(nproc)" | tee "$log"
  passed=$((passed + $(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log")))
  rm -f "$log"
}

configure_and_build build -DPEVRO_BUILD_GUI=ON -DPEVRO_BUILD_TOOLS=ON -DPEVRO_BUILD_BENCH=ON -DPEVRO_SANITIZE=OFF
run_suite build

# The same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer
# (no recovery: the first report fails its test). The benchmarks are not built.
configure_and_build build-asan -DPEVRO_BUILD_GUI=ON -DPEVRO_BUILD_TOOLS=ON -DPEVRO_BUILD_BENCH=OFF -DPEVRO_SANITIZE=ON
run_suite build-asan

# A short run of every fuzz target from its starting corpus (clang-14, in build-fuzz).
fuzz/run.sh 20

echo "test.sh: $passed passed, 0 failed"
