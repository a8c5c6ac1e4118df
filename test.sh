#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
cd "$ROOT"

install_missing_packages
configure_and_build build -DPEVRO_BUILD_GUI=ON -DPEVRO_BUILD_TOOLS=ON -DPEVRO_BUILD_BENCH=ON -DPEVRO_SANITIZE=OFF
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"
