# make dll, make test-wine: the 32-bit and 64-bit Windows builds (mingw-w64) and their checks
# under Wine (wine32 runs the 32-bit programs, wine64 the 64-bit ones), whose scripts Debian's
# python3 runs.
packages+=(wine wine32:i386 wine64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix python3)

# wine32 is an i386 package: the i386 architecture is enabled first (as root); setup.sh runs
# apt-get update before it installs, so the new architecture's lists come with it.
enable_i386_for_wine() {
  [[ " ${missing[*]} " == *" wine32:i386 "* ]] || return 0
  dpkg --print-foreign-architectures | grep -qx i386 && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: enabling the i386 architecture for wine32"
    dpkg --add-architecture i386
  else
    echo "setup: wine32 needs the i386 architecture: sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
  fi
}
hooks+=(enable_i386_for_wine)
