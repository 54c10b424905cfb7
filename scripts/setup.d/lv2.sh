# Sourced by scripts/setup.sh: what the LV2 bundle and its tests with real hosts need. lv2-dev
# gives the headers and lv2_validate, whose schema checker is sordi's sord_validate; lilv-utils
# gives lv2ls, lv2info and lv2apply; liblilv-dev the library of the tests' own small host;
# jackd2 gives jackd (dummy backend), jack_lsp and jack_rec; ardour gives ardour7-lua; numpy
# and soundfile serve the tests' checks, mido writes the Ardour test's MIDI file (Debian's python3).
lv2_packages=(lv2-dev sordi lilv-utils liblilv-dev lv2file jalv jackd2 ardour python3-numpy python3-soundfile
              python3-mido)
for p in "${lv2_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
    # jackd2 asks whether to allow real-time priority: no (the tests run JACK without it).
    if [ "$p" = jackd2 ] && [ "$(id -u)" -eq 0 ]; then
      echo "jackd2 jackd/tweak-rt-limits boolean false" | debconf-set-selections
    fi
  fi
done
unset lv2_packages p
