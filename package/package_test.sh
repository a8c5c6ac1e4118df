#!/usr/bin/env bash
# Makes the Debian package from a built tree, unpacks it into a temporary
# root (as `dpkg-deb -x` does, without touching the system) and runs the
# programs from there, away from the build tree.
#
#   package/package_test.sh CPACK BUILD_DIR VERSION
#
# Everything is written under a fresh temporary folder, so the test works
# wherever the checkout lies and for any user, root included.
set -euo pipefail

cpack=$1
build=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

command -v dpkg-shlibdeps >/dev/null || {
  echo "dpkg-shlibdeps is missing: the package's Depends are computed with it (Debian package dpkg-dev)" >&2
  exit 1
}

# cpack first brings the build up to date (its preinstall step), as
# `make package` does; after a full build that is a quick check.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB failed"
  exit 1
}
debs=("$work"/out/pevro_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { fail "expected one pevro_*.deb, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libqt6widgets6; do
  [[ $depends == *"$library"* ]] || fail "Depends does not name $library"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
prefix=$root/usr
for file in bin/pevro bin/pevro-lookup bin/pevro-data share/pevro/pevro.dat share/pevro/segments.tsv \
    share/applications/pevro.desktop share/icons/hicolor/32x32/apps/pevro.png; do
  [[ -f $prefix/$file ]] || fail "the package lacks usr/$file"
done
# The window reads the data file from its working folder: the entry must name
# where the package puts it, not a folder of the machine that built it.
grep -qx 'Path=/usr/share/pevro' "$prefix/share/applications/pevro.desktop" ||
  fail "the desktop entry does not start the window in /usr/share/pevro"

# The programs run from an unrelated folder, with no data file of its own.
elsewhere=$work/elsewhere
mkdir "$elsewhere"
cd "$elsewhere"
# expect PATTERN COMMAND...: COMMAND exits 0 and prints PATTERN.
expect() {
  local pattern=$1 out status=0
  shift
  out=$(env -u PEVRO_DATA "$@" 2>&1) || status=$?
  if ((status)); then
    fail "'${*#"$prefix/bin/"}' exits $status: $out"
  elif [[ $out != *"$pattern"* ]]; then
    fail "'${*#"$prefix/bin/"}' prints '$out', without '$pattern'"
  fi
}
expect "$version" "$prefix/bin/pevro-lookup" --version
expect "build" "$prefix/bin/pevro-data" --help
# Found through the installed data set, ../share/pevro/pevro.dat from the program.
expect "北京" "$prefix/bin/pevro-lookup" 13800138000
# pevro-data build reads the installed segment table: a one-line table put in
# its place decides the card type of what it builds.
printf '138\t测试卡\n' >"$prefix/share/pevro/segments.tsv"
expect "" "$prefix/bin/pevro-data" build -o "$elsewhere/built.dat"
expect "测试卡" "$prefix/bin/pevro-lookup" --data "$elsewhere/built.dat" 13800138000

if ((failures)); then
  echo "package_test: $failures failed" >&2
  exit 1
fi
echo "package_test: the package installs and its programs run"
