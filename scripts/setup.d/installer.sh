# Sourced by scripts/setup.sh: makensis (Debian's nsis), which packs the Windows installer in the
# 32-bit Windows build (make dll, make dist) for its test under Wine (make test-wine).
dpkg-query -W -f='${Status}' nsis 2>/dev/null | grep -q "install ok installed" || missing+=(nsis)
