# What both Windows builds share: Debian's mingw-w64 compilers of the posix thread model
# (GoogleTest-style code needs std::thread & co.; the plain compiler name is the win32 model),
# for ZR_MINGW_PREFIX, which the including toolchain file sets with CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER   ${ZR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${ZR_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP      ${ZR_MINGW_PREFIX}-objdump CACHE FILEPATH "objdump of the cross binutils")

# Libraries and headers come from the mingw sysroot only, never from the build machine's
# /usr/include (glibc headers); the header-only packages are handed in separately.
set(CMAKE_FIND_ROOT_PATH /usr/${ZR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs link the compiler's runtime statically (the deliverables get the same flags in
# cmake/Deliverable.cmake), so that they import nothing but the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
