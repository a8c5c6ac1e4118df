#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suite, the same
# suite under the sanitizers, and a short fuzz run. Ends with the line
# "test.sh: N passed, N failed" and a non-zero status when anything failed.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
cd "$ROOT"

install_missing_packages "${PROGRAM_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

passed=0
failed=0
# run_suite BUILD_DIR: runs that build's tests and adds ctest's own counts,
# read from its JUnit report, to the totals. A failing suite does not stop
# the others.
run_suite() {
  local junit counts
  junit=$(mktemp)
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$1" --output-on-failure -j"$(nproc)" --output-junit "$junit" || true
  counts=$(python3 - "$junit" <<'PY'
import sys
import xml.etree.ElementTree as ET
suite = ET.parse(sys.argv[1]).getroot()
count = {k: int(suite.get(k, 0)) for k in ("tests", "failures", "disabled", "skipped")}
print(count["tests"] - count["failures"] - count["disabled"] - count["skipped"], count["failures"])
PY
  )
  rm -f "$junit"
  passed=$((passed + ${counts% *}))
  failed=$((failed + ${counts#* }))
}

configure_and_build build -DPEVRO_BUILD_GUI=ON -DPEVRO_BUILD_TOOLS=ON -DPEVRO_BUILD_TESTS=ON \
  -DPEVRO_BUILD_BENCH=ON -DPEVRO_SANITIZE=OFF
run_suite build

# The same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer
# (no recovery: the first report fails its test). The benchmarks are not built.
configure_and_build build-asan -DPEVRO_BUILD_GUI=ON -DPEVRO_BUILD_TOOLS=ON -DPEVRO_BUILD_TESTS=ON \
  -DPEVRO_BUILD_BENCH=OFF -DPEVRO_SANITIZE=ON
run_suite build-asan

# A short run of every fuzz target from its starting corpus (clang-14, in build-fuzz).
fuzz_status=0
fuzz/run.sh 20 || fuzz_status=$?

echo "test.sh: $passed passed, $failed failed"
((failed == 0 && fuzz_status == 0))
