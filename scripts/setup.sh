#!/usr/bin/env bash
# scripts/setup.sh [GROUP...]: installs the Debian packages a target of the Makefile needs (as
# root), or names the missing ones (as anyone else). Always the build's own: the compiler,
# CMake and the libraries the native build links (what `make build` and `make demo` need).
# Each GROUP adds the packages its file scripts/setup.d/GROUP.sh lists; `all` takes every
# file (what `make test` needs). Safe to run again: it installs only what is missing.
#   scripts/setup.sh --list [GROUP...]   prints the packages instead, one group a line.
set -euo pipefail
here=$(dirname "$0")

listing=false
if [ "${1:-}" = --list ]; then listing=true; shift; fi

# The native build: the compiler and CMake, GoogleTest and Google Benchmark (the tests and the
# benchmarks are part of it), libsndfile and libsamplerate (modhost's audio files), nlohmann-json
# and CLI11 (modhost), lv2-dev (the LV2 bundle's headers), liblilv-dev (the LV2 tests' own small host),
# Boost's headers (the host library reads the modules' version-3 descriptions with its XML reader).
packages=(cmake make g++ pkg-config libgtest-dev googletest libbenchmark-dev libsndfile1-dev
          libsamplerate0-dev nlohmann-json3-dev libcli11-dev lv2-dev liblilv-dev libboost-dev)
# More, named by the caller (ZR_EXTRA_PACKAGES="a b").
read -ra extra <<< "${ZR_EXTRA_PACKAGES:-}"
packages+=("${extra[@]}")
$listing && echo "build: ${packages[*]}"

groups=("$@")
if [ "${groups[*]:-}" = all ]; then
  groups=()
  for f in "$here"/setup.d/*.sh; do groups+=("$(basename "$f" .sh)"); done
fi

# A group's file adds to `packages`, and may add to `hooks` a function to run before the
# install when something is missing (a step such as enabling an architecture). `missing` is
# there too, for a file that tests its packages itself.
hooks=()
missing=()
for g in "${groups[@]}"; do
  file="$here/setup.d/$g.sh"
  if [ ! -e "$file" ]; then
    echo "setup: no group '$g' (no $file)" >&2
    exit 2
  fi
  before=${#packages[@]}
  # shellcheck source=/dev/null
  . "$file"
  $listing && echo "$g: ${packages[*]:$before}"
done
$listing && exit 0

for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
for hook in "${hooks[@]}"; do "$hook"; done

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "setup: missing Debian packages: ${missing[*]}" >&2
  echo "setup: install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
