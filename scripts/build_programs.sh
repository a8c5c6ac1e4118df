#!/usr/bin/env bash
# Installs what is missing and builds pevro, pevro-lookup, pevro-data and the
# default data set (build/data/pevro.dat), without opening the window: the way
# on for a machine without a display.
set -euo pipefail
source "$(dirname "$0")/setup.sh"

install_missing_packages "${PROGRAM_PACKAGES[@]}"
build_programs
echo "Built. Look numbers up with:  cd \"$ROOT/build/data\" && ../bin/pevro-lookup 13912345678"
