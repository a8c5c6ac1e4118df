#!/usr/bin/env bash
# The library as a program outside the project meets it: the build installed
# into a temporary prefix (cmake --install), then examples/lookup_numbers.cpp
# built against that prefix only, once with pkg-config and once as a CMake
# project with find_package(Pevro), and both programs' answers held to those
# of the pevro-lookup installed beside them.
#
#   examples/example_test.sh CMAKE BUILD_DIR CXX [FLAGS]
#
# FLAGS go to every compile and link: a sanitizer build's library needs its
# run-times.
set -euo pipefail

cmake=$1
build=$2
cxx=$3
extra=${4:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/shell_checks.sh"

prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  fail "cmake --install $build --prefix $prefix failed"
  exit 1
}
for file in include/pevro/pevro.h share/doc/libpevro-dev/api.md bin/pevro-lookup; do
  [[ -f $prefix/$file ]] || fail "the install lacks $file"
done
# Only the public header is installed: a program cannot reach the rest.
headers=$(cd "$prefix/include" && find . -type f | sort)
[[ $headers == "./pevro/pevro.h" ]] || fail "installed headers: $headers"

# The copy of the example builds alone, away from the source tree.
mkdir "$work/example"
cp "$here/lookup_numbers.cpp" "$here/CMakeLists.txt" "$work/example/"

pc_dir=$(dirname "$(find "$prefix" -name pevro.pc -print -quit)")
[[ -f $pc_dir/pevro.pc ]] || { fail "no pevro.pc under $prefix"; exit 1; }
# shellcheck disable=SC2086  # pkg-config's words, and the extra flags
if ! flags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs pevro) ||
   ! "$cxx" -std=c++20 $extra -o "$work/by-pkg-config" "$work/example/lookup_numbers.cpp" $flags 2>"$work/pc.log"; then
  cat "$work/pc.log" >&2
  fail "the example does not build with pkg-config --cflags --libs pevro ($flags)"
fi
[[ $flags == *"-I$prefix/include"* ]] || fail "pkg-config --cflags does not name $prefix/include: $flags"

if ! "$cmake" -S "$work/example" -B "$work/example-build" -DCMAKE_PREFIX_PATH="$prefix" \
       -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$extra" -DCMAKE_EXE_LINKER_FLAGS="$extra" \
       >"$work/cmake.log" 2>&1 ||
   ! "$cmake" --build "$work/example-build" >>"$work/cmake.log" 2>&1; then
  cat "$work/cmake.log" >&2
  fail "the example does not build as a CMake project with find_package(Pevro)"
fi
cp "$work/example-build/lookup_numbers" "$work/by-find-package" 2>/dev/null || true

# The installed data set, as the library's default order finds it through
# $PEVRO_DATA; no data set of the user's.
data=$prefix/share/pevro/pevro.dat
[[ -f $data ]] || data=$here/../data/pevro.dat
mkdir "$work/no-user-data"
numbers=(13800138000 "+86 139-1234-5678" "(186) 0000 0000" 13912345678.0 1.3800138000E+10 1.38001E+10
         8613800138000 "１３８００１３８０００" 17400012345 19912345678 12345 abc 23800138000 13800138000.5)
printf '%s\n' "${numbers[@]}" >"$work/numbers.txt"
env -u PEVRO_DATA XDG_DATA_HOME="$work/no-user-data" "$prefix/bin/pevro-lookup" --data "$data" --tsv \
  -i "$work/numbers.txt" >"$work/expected.tsv" 2>/dev/null || true
[[ $(wc -l <"$work/expected.tsv") -eq ${#numbers[@]} ]] || fail "pevro-lookup gave no answer for every number"
grep -q $'\tfound\t' "$work/expected.tsv" || fail "no number was found in $data"
for program in by-pkg-config by-find-package; do
  [[ -x $work/$program ]] || continue
  status=0
  env PEVRO_DATA="$data" XDG_DATA_HOME="$work/no-user-data" "$work/$program" "${numbers[@]}" \
    >"$work/$program.tsv" 2>"$work/$program.err" || status=$?
  ((status == 1)) || fail "$program exits $status (some numbers are refused: 1): $(cat "$work/$program.err")"
  diff -u "$work/expected.tsv" "$work/$program.tsv" >&2 || fail "$program answers otherwise than pevro-lookup --tsv"
done
[[ -x $work/by-find-package && -x $work/by-pkg-config ]] || fail "an example was not built"

end_checks example_test "the example builds from the installed files both ways and answers as pevro-lookup does"
