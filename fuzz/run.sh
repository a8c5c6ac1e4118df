#!/usr/bin/env bash
# Builds the fuzz targets with clang-14 in their own folder and runs each for
# SECONDS seconds, one after the other. Exits non-zero when any target finds
# a crash, a sanitizer report, a leak, a hang or runs out of memory.
#
#   fuzz/run.sh SECONDS [TARGET...]
#
# Set PEVRO_FUZZ_BUILD to use another build folder (default build-fuzz).
# New inputs go to a scratch corpus in the build folder; the starting inputs under
# fuzz/corpus/ are only read. Reproducers land in BUILD/fuzz-artifacts/.
set -euo pipefail

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${PEVRO_FUZZ_BUILD:-$ROOT/build-fuzz}
targets=("$@")
((${#targets[@]})) || targets=(fuzz_convert fuzz_scan fuzz_index fuzz_json fuzz_csv fuzz_text_input fuzz_segments fuzz_phonedat fuzz_import fuzz_check fuzz_merge)

cmake -S "$ROOT" -B "$BUILD" -DPEVRO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 \
  -DPEVRO_BUILD_GUI=OFF -DPEVRO_BUILD_TOOLS=OFF -DPEVRO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
  scratch=$BUILD/fuzz-corpus/$target
  artifacts=$BUILD/fuzz-artifacts/$target
  log=$BUILD/fuzz-logs/$target.log
  mkdir -p "$scratch" "$artifacts" "$(dirname "$log")"
  echo "== $target: ${seconds}s"
  # -timeout: one input taking 10 s is a hang; -rss_limit_mb: memory blow-up.
  if "$BUILD/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$scratch" "$ROOT/fuzz/corpus/$target" \
      >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" | sed 's/^/   /' || true
  else
    echo "   FINDING (log: $log; reproducer in $artifacts)"
    grep -E 'ERROR:|SUMMARY:|fuzz check failed|Test unit written' "$log" | head -5 | sed 's/^/   /' || true
    failed+=("$target")
  fi
done

if ((${#failed[@]})); then
  echo "fuzz/run.sh: findings in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz/run.sh: no findings"
