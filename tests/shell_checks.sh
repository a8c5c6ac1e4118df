# What the shell tests share, sourced, not run: a scratch folder that goes
# at exit, and failures counted, so that a test names everything it found
# wrong before it fails.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# end_checks NAME SUMMARY: exits 1 with the count of failures, or says
# SUMMARY and lets the test end.
end_checks() {
  if ((failures)); then
    echo "$1: $failures failed" >&2
    exit 1
  fi
  echo "$1: $2"
}
