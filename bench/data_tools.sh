#!/usr/bin/env bash
# Times pevro-data merge and diff as a user runs them, with peak memory: a
# generated 517,000-prefix phone.dat merged over the build's default set,
# and two generated 500,000-record data files a monthly update apart
# diffed. Prints each command's summary, its wall time and peak memory
# beside the goals (under 2 s, under 256 MiB).
#
# Needs a built build/bin/pevro-bench and build/bin/pevro-data with the
# default set in build/data (or set PEVRO_BUILD to another build folder)
# and /usr/bin/time (Debian package time; ./test.sh installs it).
# PREFIXES and RECORDS change the sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PEVRO_BUILD:-build}
prefixes=${PREFIXES:-517000}
records=${RECORDS:-500000}

[[ -x /usr/bin/time ]] || { echo "bench/data_tools.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }
for program in pevro-bench pevro-data; do
  [[ -x $build/bin/$program ]] || { echo "bench/data_tools.sh: $build/bin/$program is not built" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/pevro-bench" --write-merge-input "$work" "$prefixes" "$records"
data="$(cd "$build/bin" && pwd)/pevro-data"
cd "$work"

# measure LABEL COMMAND...: runs COMMAND, then its time and peak memory (on
# standard error, so that COMMAND's output may be redirected).
measure() {
  local label=$1 status=0
  shift
  /usr/bin/time -f "%e %M" -o time.txt "$@" || status=$?
  # The last line: time writes "Command exited with non-zero status" first.
  awk -v label="$label" -v status="$status" 'END { printf "%-48s %6.2f s %7.1f MiB  (goals: 2 s, 256 MiB; exit status %d)\n",
    label, $1, $2 / 1024, status }' time.txt >&2
}
measure "merge: $prefixes-prefix phone.dat over default" "$data" merge -o merged.dat --report report.csv phone.dat default
"$data" check --strict merged.dat | tail -1
measure "diff: two $records-record data files" "$data" diff old.dat new.dat >diff.txt
sed -n '3,8p' diff.txt
