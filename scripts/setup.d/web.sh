# Sourced by scripts/setup.sh: what the browser playground needs. Debian's emscripten (it
# brings clang, lld, llvm, node and node-acorn) builds it; Debian's chromium plays it in the
# test, driven over the DevTools protocol with python3-websocket; numpy compares the samples.
for p in emscripten chromium python3-websocket python3-numpy; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
unset p
