#!/bin/sh
# run-fuzz against stand-in fuzzers that write the logs libFuzzer's workers
# write: a target's own lines that happen to contain "fuzz: " are no finding,
# and an input kept as a crash is one, and ends the run with 1.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
OUT=$WORK/tests/fuzz
mkdir -p "$OUT"

# A stand-in target: writes fuzz-0.log in the current folder, as -jobs does.
stand_in() {
  name=$1
  lines=$2
  echo 100 > "$OUT/max-len-$name"
  cat > "$OUT/wellenfloh-fuzz-$name" <<SCRIPT
#!/bin/sh
printf '%b' "$lines" > fuzz-0.log
printf 'stat::number_of_executed_units: 1234\n' >> fuzz-0.log
SCRIPT
  chmod +x "$OUT/wellenfloh-fuzz-$name"
}

fail() { echo "run_fuzz_test: $*"; exit 1; }

stand_in quiet 'recording fuzz: replay departs from the recording at frame 3\nkeys fuzz: noted\n'
out=$("$HERE/run-fuzz" "$WORK" 1 1) || fail "a quiet run ended with $?: $out"
echo "$out" | grep -q 'quiet: 1234 executions, 0 findings' || fail "a quiet run: $out"

stand_in crashing "==7== ERROR: libFuzzer: deadly signal\nartifact_prefix='x/'; Test unit written to x/crash-1\n"
if out=$("$HERE/run-fuzz" "$WORK" 1 1); then fail "a finding ended with 0: $out"; fi
echo "$out" | grep -q 'crashing: 1234 executions, 1 findings' || fail "a finding: $out"
echo "$out" | grep -q 'quiet: 1234 executions, 0 findings' || fail "every target runs: $out"
echo "run_fuzz_test: passed"
