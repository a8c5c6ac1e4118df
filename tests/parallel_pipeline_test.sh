#!/usr/bin/env bash
# The GNU parallel pipelines of the README's "Billions of numbers", on one
# machine: 1,000,000 rows cut into blocks by `parallel --pipe`, each block
# answered by a pevro-lookup of its own, give one run's output byte for
# byte: numbers one per line (tab-separated and JSON output), and a CSV
# table with a header, whose header row must come out once.
#
#   tests/parallel_pipeline_test.sh BIN_DIR DATA_FILE
set -euo pipefail
bin=$(cd "$1" && pwd)
export PATH="$bin:$PATH"
export PEVRO_DATA=$2
command -v parallel >/dev/null || { echo "GNU parallel is missing (Debian package parallel; ./test.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p home
export HOME=$work/home  # parallel keeps its notes there; it asks for a citation once otherwise

# Mobile numbers of every prefix, with a few rows that are refused, and a
# table of them with a header, CRLF rows, quoted fields and short rows.
awk 'BEGIN {
  srand(18);
  for (i = 0; i < 1000000; i++) {
    n = sprintf("1%d%09d", 3 + int(rand() * 7), int(rand() * 1000000000));
    if (i % 997 == 0) n = "x" n;
    print n > "numbers.txt";
    if (i == 0) printf "id,phone,note\r\n" > "customers.csv";
    if (i % 11 == 0) printf "%d,\"%s\",\"a, \"\"b\"\"\"\r\n", i, n > "customers.csv";
    else if (i % 13 == 0) printf "%d,%s\n", i, n > "customers.csv";
    else printf "%d,%s,c\n", i, n > "customers.csv";
  }
}'
[[ $(wc -l < numbers.txt) -eq 1000000 ]]

status=0
same() {  # same NAME ONE_RUN PIPELINE
  if cmp -s "$2" "$3"; then
    echo "ok: $1 ($(wc -l < "$2") lines)"
  else
    echo "FAILED: $1: the parallel pipeline's output differs from one run's" >&2
    cmp "$2" "$3" >&2 || true
    status=1
  fi
}

# --block 1M cuts each input into a dozen blocks or more; the README's
# 10M is the same pipeline with larger blocks.
pevro-lookup < numbers.txt > one.tsv 2>/dev/null || true
parallel --pipe --keep-order --block 1M pevro-lookup --threads 1 < numbers.txt > places.tsv 2>/dev/null || true
same "numbers, tab-separated" one.tsv places.tsv

pevro-lookup --json < numbers.txt > one.json 2>/dev/null || true
parallel --pipe --keep-order --block 1M pevro-lookup --threads 1 --json < numbers.txt > places.json 2>/dev/null || true
same "numbers, JSON" one.json places.json

pevro-lookup --csv --header --column phone < customers.csv > one.csv 2>/dev/null || true
{ head -n 1 customers.csv | pevro-lookup --csv --header --column phone
  parallel --pipe --keep-order --header 1 --block 1M \
    pevro-lookup --threads 1 --csv --header --no-header-output --column phone < customers.csv
} > placed.csv 2>/dev/null || true
same "a CSV table with a header" one.csv placed.csv
[[ $(grep -c '^id,phone,note,' placed.csv) -eq 1 ]] || { echo "FAILED: the header row is not there once" >&2; status=1; }

exit $status
