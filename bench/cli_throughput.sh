#!/usr/bin/env bash
# Times pevro-lookup end to end in one run against the floor of moving its
# bytes. 10,000,000 random mobile numbers against the default data set,
# tab-separated output to a file: the I/O floor (`cat` of the input to a
# file plus `cat` of a file the output's size to a file), one thread, every
# core (--threads at its default), and the README's GNU parallel pipeline
# (and its faster one-machine form, --pipepart); then --threads 1 against
# --threads 2 with the output sent to /dev/null (and, beside them, two
# one-thread runs at once, each on half the numbers: the most two cores of
# this machine give, with nothing shared); the same three for a
# 1,000,000-row and a 10,000,000-row CSV table with a header, and for a
# 1,000,000-row table whose every field is quoted (each table's halves keep
# its header); a 1,000,000-row table to a file on one thread and on every
# core; and peak memory. Prints each time, its ratio to the floor and the
# goals beside them, with the load average the run met.
#
# Needs a built build/bin/pevro-lookup and build/data/pevro.dat (or set
# PEVRO_BUILD to another build folder) and the packages ./test.sh installs
# (hyperfine, time, python3, parallel). RUNS sets hyperfine's runs per
# command (5); NULL_ROUNDS the rounds of the /dev/null runs (11); CPUS a
# list of cores (taskset -c) every run is held to, e.g. CPUS=0,1 to
# measure two cores on a larger machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PEVRO_BUILD:-build}
runs=${RUNS:-5}

missing=0
need() {  # need COMMAND PACKAGE
  command -v "$1" >/dev/null ||
    { echo "bench/cli_throughput.sh: $1 is missing (Debian package $2; ./test.sh installs it)" >&2; missing=1; }
}
need hyperfine hyperfine
need python3 python3
need parallel parallel
[[ -x /usr/bin/time ]] ||
  { echo "bench/cli_throughput.sh: /usr/bin/time is missing (Debian package time; ./test.sh installs it)" >&2; missing=1; }
[[ -x $build/bin/pevro-lookup ]] ||
  { echo "bench/cli_throughput.sh: $build/bin/pevro-lookup is not built (./test.sh builds it)" >&2; missing=1; }
[[ -f $build/data/pevro.dat ]] ||
  { echo "bench/cli_throughput.sh: $build/data/pevro.dat is not built (a build with -DPEVRO_BUILD_TOOLS=ON makes it)" >&2; missing=1; }
((missing == 0)) || exit 1

lookup="$(cd "$build/bin" && pwd)/pevro-lookup"
data="$(cd "$build/data" && pwd)/pevro.dat"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME=$work  # GNU parallel keeps its notes there
pin=()
[[ -n ${CPUS:-} ]] && pin=(taskset -c "$CPUS")
cores=$("${pin[@]}" nproc)

# Random mobile numbers: 1, a digit from 3 to 9, nine digits.
awk 'BEGIN { srand(7); for (i = 0; i < 10000000; i++) printf "1%d%09d\n", 3 + int(rand() * 7), int(rand() * 1e9) }' \
  > numbers.txt
awk 'BEGIN { srand(8); print "id,phone,note";
  for (i = 0; i < 1000000; i++) printf "%d,1%d%09d,x\n", i, 3 + int(rand() * 7), int(rand() * 1e9) }' > table.csv
awk 'BEGIN { srand(9); print "id,phone,note";
  for (i = 0; i < 10000000; i++) printf "%d,1%d%09d,x\n", i, 3 + int(rand() * 7), int(rand() * 1e9) }' > table10m.csv
awk 'BEGIN { srand(10); print "\"id\",\"phone\",\"note\"";
  for (i = 0; i < 1000000; i++) printf "\"%d\",\"1%d%09d\",\"x\"\n", i, 3 + int(rand() * 7), int(rand() * 1e9) }' > quoted.csv
head -n 5000000 numbers.txt > first_half.txt
tail -n +5000001 numbers.txt > second_half.txt
# A table's halves, each with the header.
for t in table table10m quoted; do
  rows=$(($(wc -l < $t.csv) - 1))
  head -n $((rows / 2 + 1)) $t.csv > ${t}_first.csv
  { head -n 1 $t.csv; tail -n +$((rows / 2 + 2)) $t.csv; } > ${t}_second.csv
done
"$lookup" --data "$data" --threads 1 < numbers.txt > output_sized
"$lookup" --data "$data" --threads 1 --csv --header --column 2 < table.csv > table_output_sized
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $cores cores"

L="${pin[*]} '$lookup' --data '$data'"
hyperfine --warmup 1 --runs "$runs" --export-json times.json \
  -n floor "cat numbers.txt > in.copy; cat output_sized > out.copy" \
  -n one_thread "$L --threads 1 < numbers.txt > out.tsv" \
  -n all_cores "$L < numbers.txt > out.tsv" \
  -n parallel_pipe "parallel --pipe --keep-order --block 10M $L --threads 1 < numbers.txt > out.tsv" \
  -n parallel_pipepart "parallel --pipepart -a numbers.txt --keep-order --block 10M $L --threads 1 > out.tsv" \
  -n csv_floor "cat table.csv > in.copy; cat table_output_sized > out.copy" \
  -n csv_one_thread "$L --threads 1 --csv --header --column 2 < table.csv > out.csv" \
  -n csv_all_cores "$L --csv --header --column 2 < table.csv > out.csv"

# The speed-up of threads, taken in rounds: each round runs one thread, two
# threads and the two halves at once back to back, so that the three meet
# the same machine (the host of a virtual machine can slow it by a third
# for a minute), and each is given by its median.
# The two halves at once go to one core each where CPUS names two.
half_pin=("${pin[@]}")
second_pin=("${pin[@]}")
if [[ ${CPUS:-} =~ ^([0-9]+),([0-9]+)$ ]]; then
  half_pin=(taskset -c "${BASH_REMATCH[1]}")
  second_pin=(taskset -c "${BASH_REMATCH[2]}")
fi
null_rounds=${NULL_ROUNDS:-11}
for ((round = 0; round < null_rounds; round++)); do
  # Each input in turn: lines, then each table with its header.
  for input in lines table table10m quoted; do
    args=(--data "$data")
    first=first_half.txt second=second_half.txt whole=numbers.txt
    if [[ $input != lines ]]; then
      args+=(--csv --header --column 2)
      first=${input}_first.csv second=${input}_second.csv whole=$input.csv
    fi
    # A quoted table has a default of its own (one thread): timed too.
    thread_counts=(1 2 halves)
    [[ $input == quoted ]] && thread_counts+=(default)
    for threads in "${thread_counts[@]}"; do
      start=$(date +%s%N)
      case $threads in
        halves)
          "${half_pin[@]}" "$lookup" "${args[@]}" --threads 1 < "$first" > /dev/null &
          "${second_pin[@]}" "$lookup" "${args[@]}" --threads 1 < "$second" > /dev/null
          wait ;;
        default) "${pin[@]}" "$lookup" "${args[@]}" < "$whole" > /dev/null ;;
        *) "${pin[@]}" "$lookup" "${args[@]}" --threads "$threads" < "$whole" > /dev/null ;;
      esac
      echo "$input $threads $(( ($(date +%s%N) - start) / 1000 ))" >> null_rounds.txt
    done
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
python3 - times.json "$cores" null_rounds.txt <<'PY'
import json, statistics, sys
t = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
cores = sys.argv[2]
rounds = {}
for line in open(sys.argv[3]):
    name, threads, micros = line.split()
    rounds.setdefault((name, threads), []).append(int(micros) / 1000)
def median(name, threads): return statistics.median(rounds[(name, threads)])
def ms(name): return 1000 * t[name]["mean"]
def cpu(name): return 1000 * (t[name]["user"] + t[name]["system"])
rows = [("I/O floor (cat in + cat out-sized)", "floor", None),
        ("pevro-lookup --threads 1", "one_thread", None),
        (f"pevro-lookup ({cores} threads, default)", "all_cores", 2),
        ("parallel --pipe (README), 10M blocks", "parallel_pipe", None),
        ("parallel --pipepart, 10M blocks", "parallel_pipepart", None)]
print("10,000,000 numbers, default data set, TSV to a file:")
print(f"  {'':42} {'wall':>9} {'/floor':>7} {'CPU':>9} {'ns/row':>7}  goal")
for label, name, goal in rows:
    ratio = ms(name) / ms("floor")
    verdict = "" if goal is None else f"at most {goal}x the floor: " + ("met" if ratio <= goal else "NOT MET")
    print(f"  {label:42} {ms(name):6.0f} ms {ratio:6.2f}x {cpu(name):6.0f} ms {1e6 * ms(name) / 1e7:7.1f}  {verdict}")
print(f"\nOutput to /dev/null, medians of {len(rounds[('lines', '1')])} rounds; two threads against one, and against "
      "two one-thread runs at once, each on half (the most two cores give here):")
for name, label, goal in [("lines", "10,000,000 numbers, lines", "at least 1.6x"),
                          ("table", "1,000,000-row CSV, header", "at least 1x, 80% of the halves"),
                          ("table10m", "10,000,000-row CSV, header", "at least 1x, 80% of the halves"),
                          ("quoted", "1,000,000-row CSV, every field quoted", "none: one thread by default")]:
    one, two, halves = median(name, "1"), median(name, "2"), median(name, "halves")
    speedup, ceiling = one / two, one / halves
    share = speedup / ceiling
    met = speedup >= 1.6 if name == "lines" else speedup >= 1 and share >= 0.8
    if name == "quoted":
        print(f"  {label:38} --threads 1 {one:5.0f} ms, --threads 2 {two:5.0f} ms: {speedup:.2f}x; halves {halves:5.0f} ms, "
              f"{ceiling:.2f}x (threads gain nothing here)")
        continue
    print(f"  {label:38} --threads 1 {one:5.0f} ms, --threads 2 {two:5.0f} ms: {speedup:.2f}x; halves {halves:5.0f} ms, "
          f"{ceiling:.2f}x; {100 * share:3.0f}% of it (goal {goal}: {'met' if met else 'NOT MET'})")
default = median("quoted", "default")
print(f"  the quoted table with the default threads (one there): {default:.0f} ms, {median('quoted', '1') / default:.2f}x "
      f"of one thread (goal at least 0.95x: {'met' if median('quoted', '1') / default >= 0.95 else 'NOT MET'})")
print("\n1,000,000-row CSV with a header (--csv --header --column 2) to a file:")
for label, name in [("I/O floor", "csv_floor"), ("--threads 1", "csv_one_thread"),
                    (f"{cores} threads", "csv_all_cores")]:
    print(f"  {label:42} {ms(name):6.0f} ms {ms(name) / ms('csv_floor'):6.2f}x {cpu(name):6.0f} ms")
PY

echo
/usr/bin/time -f "peak memory, --threads 1: %M KiB" "$lookup" --data "$data" --threads 1 < numbers.txt > out.tsv
/usr/bin/time -f "peak memory, $cores threads: %M KiB" "${pin[@]}" "$lookup" --data "$data" < numbers.txt > out.tsv
/usr/bin/time -f "peak memory, 8 threads: %M KiB" "$lookup" --data "$data" --threads 8 < numbers.txt > out.tsv
cmp -s out.tsv output_sized && echo "the threaded output is the one-thread output, byte for byte" ||
  { echo "bench/cli_throughput.sh: the threaded output differs from one thread's" >&2; exit 1; }
# So is the large table's, whose blocks are cut across many reads.
"$lookup" --data "$data" --threads 1 --csv --header --column 2 < table10m.csv > table_one.csv
"${pin[@]}" "$lookup" --data "$data" --threads 2 --csv --header --column 2 < table10m.csv > table_two.csv
cmp -s table_one.csv table_two.csv && echo "and so is the 10,000,000-row table's" ||
  { echo "bench/cli_throughput.sh: the 10,000,000-row table's threaded output differs from one thread's" >&2; exit 1; }
