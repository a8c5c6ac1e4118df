#!/bin/sh
# Makes resources/screenshot.png: the window after a query, drawn by a real
# X server (Xvfb), with a one-line data file of our own.
# Usage: resources/screenshot.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target pevro_screenshot

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '1391234 1391234 江苏 南京 025 中国移动\n' | iconv -f UTF-8 -t GBK > "$work/pevro.dat"
cd "$work"
LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 800x600x24' \
  "$build/bin/pevro_screenshot" 13912345678 "$root/resources/screenshot.png"
