#!/usr/bin/env bash
# Dependencies point one way: every quoted include of a folder must be found
# in the folders it may use, so that no include runs from the core into the
# text kit or a front end, nor from the text kit into a front end, and the
# window reaches no further than the core; inside tools/, the same for its
# folders.
#
#   tests/include_direction_test.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/shell_checks.sh"
root=$1

# allowed FOLDER USABLE...: each `#include "x"` in FOLDER names a file in one
# of the USABLE folders, or the generated version header.
allowed() {
  local folder=$1 file name found usable
  shift
  while IFS= read -r file; do
    while IFS= read -r name; do
      [[ $name == pevro_version.h || $name == ui_*.h ]] && continue
      found=
      for usable in "$@"; do
        if [[ -f $root/$usable/$name ]]; then
          found=$usable
          break
        fi
      done
      [[ -n $found ]] || fail "${file#"$root"/} includes \"$name\", which is not in ${*}"
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done < <(find "$root/$folder" -name '*.h' -o -name '*.cpp' | sort)
}

allowed lookup lookup
allowed textkit textkit lookup
allowed cli cli textkit lookup
allowed tools tools textkit lookup
allowed vcl vcl
allowed app app vcl lookup
# The Python module's C++ reaches the library through <pevro/pevro.h> alone.
allowed python python
# Inside tools/, where an include names its folder ("check/finding.h"): each
# folder includes its own and those it may use, and no other.
tools_allowed() {
  local folder=$1 file name
  shift
  while IFS= read -r file; do
    while IFS= read -r name; do
      [[ $name == */* && -f $root/tools/$name ]] || continue
      [[ ${name%%/*} == "$folder" || " $* " == *" ${name%%/*} "* ]] ||
        fail "${file#"$root"/} includes \"$name\", which is not in tools/$folder${*:+ or tools/{${*// /,}\}}"
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done < <(find "$root/tools/$folder" -name '*.h' -o -name '*.cpp' | sort)
}
tools_allowed cmd check common compare datafile dataset import
tools_allowed compare import datafile common
tools_allowed check dataset datafile common
tools_allowed import dataset datafile common
tools_allowed dataset datafile common
tools_allowed datafile common
tools_allowed common

# The example includes only the installed header, as <pevro/pevro.h>.
grep -q '^#include <pevro/pevro.h>' "$root/examples/lookup_numbers.cpp" || fail "the example does not include <pevro/pevro.h>"
! grep -q '^#include "' "$root/examples/lookup_numbers.cpp" || fail "the example includes a header of the project's own"

end_checks include_direction "every include runs the way the folders allow"
