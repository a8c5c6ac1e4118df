#!/usr/bin/env bash
# Runs the scan benchmarks and plots scan time against file size into
# bench/scan_time.png (median of 5 repetitions). Needs a built build/bin/pevro-bench
# and the packages ./test.sh installs (gnuplot-nox, python3, fonts-dejavu-core).
set -euo pipefail
cd "$(dirname "$0")/.."

missing=0
need() {  # need COMMAND PACKAGE
  command -v "$1" >/dev/null || { echo "bench/plot.sh: $1 is missing (Debian package $2; ./test.sh installs it)" >&2; missing=1; }
}
need gnuplot gnuplot-nox
need python3 python3
[[ -x build/bin/pevro-bench ]] || { echo "bench/plot.sh: build/bin/pevro-bench is not built (./test.sh builds it)" >&2; missing=1; }
((missing == 0)) || exit 1

json=$(mktemp)
data=$(mktemp)
trap 'rm -f "$json" "$data"' EXIT
build/bin/pevro-bench --benchmark_filter='BM_ScanNotFound|BM_LineCountBaseline' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null

# One row per record count: records, MB, scan ms, baseline ms (medians).
python3 - "$json" > "$data" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
med = {}
for r in runs:
    if r.get("aggregate_name") != "median":
        continue
    name, n = r["run_name"].split("/")
    med.setdefault(int(n), {})[name] = (r["real_time"], r["bytes_per_second"])
for n in sorted(med):
    scan_ms, bps = med[n]["BM_ScanNotFound"]
    base_ms, _ = med[n]["BM_LineCountBaseline"]
    size_mb = scan_ms / 1000 * bps / 1e6
    print(n, f"{size_mb:.2f}", f"{scan_ms:.3f}", f"{base_ms:.3f}")
PY
cat "$data"

gnuplot <<GP
set terminal pngcairo size 720,420 font "DejaVu Sans,10" noenhanced
set output "bench/scan_time.png"
set title "Not-found query (open, full scan, close) against data file size"
set xlabel "data file size (MB)"
set ylabel "time per query (ms)"
set key left top
set grid
plot "$data" using 2:3 with linespoints lw 2 pt 7 title "BM_ScanNotFound", \
     "$data" using 2:4 with linespoints lw 2 pt 5 title "BM_LineCountBaseline (read + memchr)"
GP
echo "wrote bench/scan_time.png"
