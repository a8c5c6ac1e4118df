#!/usr/bin/env bash
# Times pevro-lookup end to end against `wc -l` reading the same input, in one
# run: 1,000,000 random mobile numbers (tab-separated and JSON output) and
# 1,000,000 three-column CSV rows with the number in column 2, against a
# 500,000-record data file, output to a file; then peak memory. Prints each
# program's mean time and its ratio to `wc -l` with the goal beside it.
#
# Needs a built build/bin/pevro-bench and build/bin/pevro-lookup (or set
# PEVRO_BUILD to another build folder) and the packages ./test.sh installs
# (hyperfine, time, python3). RUNS sets hyperfine's runs per command (10).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PEVRO_BUILD:-build}
runs=${RUNS:-10}

missing=0
need() {  # need COMMAND PACKAGE
  command -v "$1" >/dev/null ||
    { echo "bench/cli_throughput.sh: $1 is missing (Debian package $2; ./test.sh installs it)" >&2; missing=1; }
}
need hyperfine hyperfine
need python3 python3
[[ -x /usr/bin/time ]] ||
  { echo "bench/cli_throughput.sh: /usr/bin/time is missing (Debian package time; ./test.sh installs it)" >&2; missing=1; }
for program in pevro-bench pevro-lookup; do
  [[ -x $build/bin/$program ]] ||
    { echo "bench/cli_throughput.sh: $build/bin/$program is not built (./test.sh builds it)" >&2; missing=1; }
done
((missing == 0)) || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/pevro-bench" --write-batch-input "$work" 500000 1000000
lookup="$(cd "$build/bin" && pwd)/pevro-lookup"
cd "$work"

hyperfine --warmup 2 --runs "$runs" --export-json times.json \
  -n wc_tsv "wc -l < numbers.txt" \
  -n tsv "'$lookup' < numbers.txt > out.tsv" \
  -n json "'$lookup' --json < numbers.txt > out.json" \
  -n wc_csv "wc -l < numbers.csv" \
  -n csv "'$lookup' --csv --column 2 < numbers.csv > out.csv"

echo
python3 - times.json <<'PY'
import json, sys
t = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
def ms(name): return 1000 * t[name]["mean"]
def cpu(name): return 1000 * (t[name]["user"] + t[name]["system"])
rows = [("1,000,000 numbers, TSV out", "tsv", "wc_tsv", 8),
        ("1,000,000 numbers, JSON out", "json", "wc_tsv", None),
        ("1,000,000 CSV rows, --csv --column 2", "csv", "wc_csv", 15)]
# Wall time is what the goals speak of; on a busy machine the CPU time
# (user + system) of each side is the steadier comparison.
print(f"{'input':38} {'pevro-lookup':>12} {'wc -l':>8} {'ratio':>7}  {'CPU ratio':>9}  goal")
for label, name, base, goal in rows:
    ratio = ms(name) / ms(base)
    cpu_ratio = cpu(name) / cpu(base)
    verdict = "" if goal is None else f"at most {goal}x: " + ("met" if ratio <= goal else "NOT MET")
    print(f"{label:38} {ms(name):9.1f} ms {ms(base):5.1f} ms {ratio:6.1f}x  {cpu_ratio:8.1f}x  {verdict}")
PY

echo
/usr/bin/time -f "peak memory, TSV: %M KiB" "$lookup" < numbers.txt > out.tsv
/usr/bin/time -f "peak memory, CSV: %M KiB" "$lookup" --csv --column 2 < numbers.csv > out.csv
echo "lines in: $(wc -l < numbers.txt) numbers, $(wc -l < numbers.csv) CSV rows;" \
  "lines out: $(wc -l < out.tsv) TSV, $(wc -l < out.csv) CSV"
