#!/usr/bin/env bash
# Runs every libFuzzer program of a fuzz build (BUILD/bin/fuzz_NAME) for SECONDS each, JOBS at
# a time (default 2; FUZZ_JOBS), seeded with tests/fuzz/corpus/NAME and
# tests/fuzz/regressions/NAME, and prints how many inputs each ran and at what rate. New inputs
# collect in BUILD/fuzz-corpus/NAME; an input that breaks a rule or a sanitizer is written to
# BUILD/fuzz-artifacts/NAME/ -- copy it to tests/fuzz/regressions/NAME/ once understood, and
# the replay test keeps it from coming back.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-20}
jobs=${FUZZ_JOBS:-2}

# One fuzzer; its report goes to BUILD/fuzz-NAME.summary, its exit status is the fuzzer's.
run_one() {
  local bin=$1 name=${1##*/fuzz_}
  local corpus="$build/fuzz-corpus/$name" artifacts="$build/fuzz-artifacts/$name/"
  local log="$build/fuzz-$name.log" summary="$build/fuzz-$name.summary"
  mkdir -p "$corpus" "$artifacts"
  local seeds=()
  for d in "tests/fuzz/corpus/$name" "tests/fuzz/regressions/$name"; do
    [ -d "$d" ] && seeds+=("$d")
  done
  local start end
  start=$(date +%s.%N)
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     "$bin" -max_total_time="$seconds" -max_len=4096 -timeout=30 -rss_limit_mb=4096 \
     -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    end=$(date +%s.%N)
    local units
    units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    awk -v n="$name" -v u="${units:-0}" -v s="$start" -v e="$end" \
      'BEGIN { printf "fuzz: %s: %d inputs in %.1f s, %.0f per second\n", n, u, e - s, u / (e - s) }' >"$summary"
  else
    {
      echo "fuzz: $name FAILED; the input is in $artifacts, the log in $log"
      grep -E 'ERROR|SUMMARY|^/.*: |Test unit written' "$log" | head -20 || true
    } >"$summary"
    return 1
  fi
}

bins=()
for bin in "$build"/bin/fuzz_*; do
  [ -x "$bin" ] && bins+=("$bin")
done
if [ ${#bins[@]} -eq 0 ]; then
  echo "fuzz: no fuzz programs in $build/bin" >&2
  exit 1
fi
echo "fuzz: ${#bins[@]} programs for ${seconds}s each, $jobs at a time"
for bin in "${bins[@]}"; do
  rm -f "$build/fuzz-${bin##*/fuzz_}.summary"
done
for bin in "${bins[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$bin" &
done
wait || true
# In program order, whichever finished first; a missing report counts as a failure.
status=0
for bin in "${bins[@]}"; do
  summary="$build/fuzz-${bin##*/fuzz_}.summary"
  if [ -f "$summary" ] && ! grep -q FAILED "$summary"; then
    cat "$summary"
  else
    cat "$summary" >&2 2>/dev/null || echo "fuzz: ${bin##*/fuzz_} left no report" >&2
    status=1
  fi
done
exit $status
