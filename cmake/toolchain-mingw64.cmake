# Cross build for 64-bit x86 Windows (the .sem modules) with Debian's mingw-w64 x86-64 compiler.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZR_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
