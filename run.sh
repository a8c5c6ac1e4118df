#!/usr/bin/env bash
# Installs what is missing, builds, and starts the window on the default data set.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
cd "$ROOT"

install_missing_packages
configure_and_build build -DPEVRO_BUILD_GUI=ON -DPEVRO_BUILD_TOOLS=ON -DPEVRO_BUILD_BENCH=ON -DPEVRO_SANITIZE=OFF

# The window reads "pevro.dat" from the current directory.
data_dir="$ROOT/data"
[[ -f "$ROOT/build/data/pevro.dat" ]] && data_dir="$ROOT/build/data"

if [[ ! -x build/bin/pevro ]]; then
  echo "The window is not built yet; sample answers from $data_dir/pevro.dat:"
  cd "$data_dir"
  "$ROOT/build/bin/pevro-lookup" 13912345678 13800138000 18612345678 139123 || true
  exit 0
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  cat >&2 <<MSG
There is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Start it under a virtual display:   cd "$data_dir" && xvfb-run -a "$ROOT/build/bin/pevro"
or look numbers up on the command line:   cd "$data_dir" && "$ROOT/build/bin/pevro-lookup" 13912345678
MSG
  exit 1
fi
cd "$data_dir"
exec "$ROOT/build/bin/pevro"
