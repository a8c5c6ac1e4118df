#!/usr/bin/env bash
# Runs the scan benchmarks and plots scan time against file size into
# bench/scan_time.png (median of 5 repetitions). Needs a built build/bin/pevro-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v gnuplot >/dev/null || { apt-get update -q && apt-get install -y -q --no-install-recommends gnuplot-nox; }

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
