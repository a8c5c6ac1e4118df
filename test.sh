#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
cd "$ROOT"

install_missing_packages
configure_and_build build -DPEVRO_BUILD_GUI=ON -DPEVRO_BUILD_TOOLS=ON -DPEVRO_BUILD_BENCH=ON -DPEVRO_SANITIZE=OFF
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"

# The same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer
# (no recovery: the first report fails its test). The benchmarks are not built.
configure_and_build build-asan -DPEVRO_BUILD_GUI=ON -DPEVRO_BUILD_TOOLS=ON -DPEVRO_BUILD_BENCH=OFF -DPEVRO_SANITIZE=ON
QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

# A short run of every fuzz target from its starting corpus (clang-14, in build-fuzz).
fuzz/run.sh 20
