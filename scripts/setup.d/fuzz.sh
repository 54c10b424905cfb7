# The fuzz build's compiler and its libFuzzer runtime (sourced by setup.sh).
for p in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
