#!/usr/bin/env bash
# Renders every patch in examples/ with modhost to BUILD/examples/NAME.wav and prints the paths.
set -euo pipefail
build=${1:-build}
mkdir -p "$build/examples"
for patch in examples/*.json; do
  [ -e "$patch" ] || continue
  name=$(basename "$patch" .json)
  out="$build/examples/$name.wav"
  "$build/bin/modhost" render "$patch" --out "$out" --events "$build/examples/$name.events.jsonl"
  echo "$out"
done
