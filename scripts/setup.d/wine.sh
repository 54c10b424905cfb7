# Sourced by scripts/setup.sh: what the 32-bit Windows build and its comparison under Wine need.
# wine32 is an i386 package, so the i386 architecture is enabled first (as root). The missing
# packages join setup.sh's list, which installs them (or names them for a non-root user).
wine_packages=(wine wine32:i386 g++-mingw-w64-i686-posix)
wine_missing=()
for p in "${wine_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || wine_missing+=("$p")
done
if [ ${#wine_missing[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: enabling the i386 architecture for wine32"
    dpkg --add-architecture i386
    # setup.sh runs apt-get update before it installs; the new architecture's lists come with it.
  else
    echo "setup: wine32 needs the i386 architecture: sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
  fi
fi
missing+=("${wine_missing[@]}")
unset wine_packages wine_missing p
