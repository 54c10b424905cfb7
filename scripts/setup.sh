#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (as root), or names the missing
# ones (as anyone else). Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(cmake make g++ pkg-config libgtest-dev googletest libbenchmark-dev libsndfile1-dev
          libsamplerate0-dev nlohmann-json3-dev libcli11-dev sox python3)
# The peers the benchmarks time beside ours (bench/peers/): STK's library and the Faust compiler.
packages+=(libstk-dev faust)
packages+=("${ZR_EXTRA_PACKAGES[@]:-}")

missing=()
for p in "${packages[@]}"; do
  [ -n "$p" ] || continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Extra set-up steps (multiarch, Wine) live beside this script, one file each.
for extra in "$(dirname "$0")"/setup.d/*.sh; do
  [ -e "$extra" ] || continue
  # shellcheck source=/dev/null
  . "$extra"
done

if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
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
