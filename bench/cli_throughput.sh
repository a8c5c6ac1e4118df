#!/usr/bin/env bash
# Times pevro-lookup end to end: 1,000,000 numbers on standard input against a
# 500,000-record data file, output to a file; then its peak memory.
# Needs a built build/bin/pevro-bench and build/bin/pevro-lookup.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v hyperfine >/dev/null || { apt-get update -q && apt-get install -y -q --no-install-recommends hyperfine; }
[[ -x /usr/bin/time ]] || { apt-get update -q && apt-get install -y -q --no-install-recommends time; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/bin/pevro-bench --write-batch-input "$work" 500000 1000000
lookup="$PWD/build/bin/pevro-lookup"
cd "$work"
hyperfine --warmup 1 --runs 7 \
  "'$lookup' < numbers.txt > out.tsv" \
  "'$lookup' --json < numbers.txt > out.json"
/usr/bin/time -f "peak memory: %M KiB" "$lookup" < numbers.txt > out.tsv
echo "lines in: $(wc -l < numbers.txt), lines out: $(wc -l < out.tsv)"
