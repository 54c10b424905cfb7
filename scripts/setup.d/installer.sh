# make dll, make dist: makensis (Debian's nsis), which packs the Windows installer in the
# 32-bit Windows build, for its test under Wine (make test-wine).
packages+=(nsis)
