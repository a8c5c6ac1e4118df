#!/usr/bin/env bash
# Shared set-up for run.sh, test.sh and scripts/build_programs.sh: the Debian
# packages each needs, an installer that fetches only the missing ones, and
# the configure-and-build step. Sourced, not run.
set -euo pipefail

# What the window, pevro-lookup, pevro-data and the default data set need.
PROGRAM_PACKAGES=(
  cmake g++ make                   # the build
  dpkg-dev                         # dpkg-buildflags: Debian's hardening flags for the programs
  help2man                         # the manual pages of pevro-lookup and pevro-data, made from their --help
  pkg-config                       # Qt's CMake files find some system libraries through it
  qt6-base-dev qt6-base-dev-tools  # Qt 6 Widgets, moc and uic: the window
  libgl-dev                        # OpenGL headers, required by Qt 6 Gui's CMake package
  qt6-wayland                      # the window on a Wayland display without X (X needs nothing more)
  libphonenumber-dev libicu-dev    # the place descriptions pevro-data builds the default data set from
  libxlsxwriter-dev                # pevro-lookup --xlsx writes Excel workbooks through it
  zlib1g-dev                       # pevro-lookup --xlsx reads each workbook back to see that no part is cut short
  fonts-arphic-uming               # a Song face for the window's Chinese texts
  fonts-dejavu-core                # the window's sans-serif face, and the benchmark plot's
)

# What ./test.sh needs on top: the suites, the sanitizer and fuzz runs, the
# package test and the scripts under bench/.
TEST_PACKAGES=(
  libgtest-dev                     # the GoogleTest suites
  strace                           # the fault tests watch the programs' system calls
  clang-14 libclang-rt-14-dev      # the libFuzzer targets (fuzz/run.sh)
  python3                          # reads ctest's JUnit summary; bench/plot.sh reads the benchmark JSON
  python3-openpyxl                 # the pevro-lookup --xlsx test reads the workbook back as Excel would
  python3-pandas                   # the import test reads the tables pandas' to_csv writes (UTF-16, GBK); the Python module's DataFrames
  pybind11-dev python3-pybind11    # the Python module pevro is built with pybind11 (its CMake package and headers)
  python3-dev                      # the Python module: Debian's Python headers (Python.h) it is compiled against
  python3-numpy                    # the Python module's arrays of numbers and answer codes
  python3-dask python3-distributed # pevro.dask and its test on a local cluster of worker processes
  python3-pytest                   # runs the Python module's tests
  python3-phonenumbers             # bench/python_lookup.py: libphonenumber's Python geocoder, the peer it is timed against
  file                             # the package: CPack finds the programs with it (dpkg-shlibdeps computes Depends)
  lintian                          # the package test: Debian's package checker
  devscripts                       # the package test: hardening-check on the packaged programs
  desktop-file-utils appstream     # the package test: desktop-file-validate and appstreamcli validate
  man-db                           # the manual page test renders each page with man -l
  bash-completion                  # the completion test loads the completion through its framework
  libbenchmark-dev                 # pevro-bench (Google Benchmark)
  gnuplot-nox                      # bench/plot.sh draws the scan-time plot
  hyperfine time                   # bench/cli_throughput.sh times pevro-lookup and reads its peak memory
  parallel                         # the README's GNU parallel pipelines, tested and timed (bench/cli_throughput.sh)
  xvfb xauth                       # resources/screenshot.sh draws the window on a virtual X display
)

# install_missing_packages PACKAGE...: installs those not installed yet.
install_missing_packages() {
  local missing=()
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# configure_and_build BUILD_DIR [CMAKE_ARGS...]
configure_and_build() {
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$ROOT/$dir" "$@" >/dev/null
  cmake --build "$ROOT/$dir" -j"$(nproc)"
}

# build_programs: the three programs and the default data set in build/,
# without the test suites and the benchmarks.
build_programs() {
  configure_and_build build -DPEVRO_BUILD_GUI=ON -DPEVRO_BUILD_TOOLS=ON \
    -DPEVRO_BUILD_TESTS=OFF -DPEVRO_BUILD_BENCH=OFF -DPEVRO_SANITIZE=OFF
}

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
