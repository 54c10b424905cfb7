# make test-native: the real LV2 hosts the bundle's tests run (the bundle itself builds with the
# build's lv2-dev, which also gives lv2_validate). sordi gives lv2_validate's schema checker
# sord_validate; lilv-utils gives lv2ls, lv2info and lv2apply; jackd2 gives jackd (dummy
# backend), jack_lsp and jack_rec; ardour gives ardour7-lua; numpy and soundfile serve the
# tests' checks, mido writes the Ardour test's MIDI file (Debian's python3).
packages+=(sordi lilv-utils lv2file jalv jackd2 ardour python3 python3-numpy python3-soundfile
           python3-mido)

# jackd2 asks whether to allow real-time priority: no (the tests run JACK without it).
jackd_without_realtime() {
  if [ "$(id -u)" -eq 0 ] && [[ " ${missing[*]} " == *" jackd2 "* ]]; then
    echo "jackd2 jackd/tweak-rt-limits boolean false" | debconf-set-selections
  fi
}
hooks+=(jackd_without_realtime)
