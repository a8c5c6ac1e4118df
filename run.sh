#!/usr/bin/env bash
# Opens the window on the default data set: installs only what the programs
# need, builds only the programs and the data set, and starts the window.
set -euo pipefail
cd "$(dirname "$0")"

# Without a display there is no window to open; say so before minutes of
# installing and building.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  cat >&2 <<'MSG'
run.sh: there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); nothing was installed or built.
Two ways on:
  the window on a virtual display:  apt-get install xvfb && xvfb-run -a ./run.sh
  numbers on the command line:      scripts/build_programs.sh && cd build/data && ../bin/pevro-lookup 13912345678
MSG
  exit 1
fi

source scripts/setup.sh
install_missing_packages "${PROGRAM_PACKAGES[@]}"
build_programs

# The window reads "pevro.dat" from the current directory.
cd "$ROOT/build/data"
exec "$ROOT/build/bin/pevro"
