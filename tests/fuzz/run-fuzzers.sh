#!/usr/bin/env bash
# Runs every libFuzzer program of a fuzz build (BUILD/bin/fuzz_NAME) for SECONDS each, seeded
# with tests/fuzz/corpus/NAME and tests/fuzz/regressions/NAME. New inputs collect in
# BUILD/fuzz-corpus/NAME; an input that breaks a rule or a sanitizer is written to
# BUILD/fuzz-artifacts/NAME/ -- copy it to tests/fuzz/regressions/NAME/ once understood, and
# the replay test keeps it from coming back.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-20}
status=0
found=0
for bin in "$build"/bin/fuzz_*; do
  [ -x "$bin" ] || continue
  found=1
  name=${bin##*/fuzz_}
  corpus="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name/"
  log="$build/fuzz-$name.log"
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  for d in "tests/fuzz/corpus/$name" "tests/fuzz/regressions/$name"; do
    [ -d "$d" ] && seeds+=("$d")
  done
  echo "fuzz: $name for ${seconds}s"
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     "$bin" -max_total_time="$seconds" -max_len=4096 -timeout=30 -rss_limit_mb=4096 \
     -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units' "$log" | sed "s/^/fuzz: $name: /" || true
  else
    echo "fuzz: $name FAILED; the input is in $artifacts, the log in $log" >&2
    grep -E 'ERROR|SUMMARY|^/.*: |Test unit written' "$log" | head -20 >&2 || true
    status=1
  fi
done
if [ "$found" -eq 0 ]; then
  echo "fuzz: no fuzz programs in $build/bin" >&2
  exit 1
fi
exit $status
