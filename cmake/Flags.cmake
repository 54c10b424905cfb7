# Warnings on; no FMA contraction, so that the native and the 32-bit Windows builds round alike.
add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off)
if(EMSCRIPTEN)
  # WebAssembly's own exception handling: emscripten's default aborts at the first throw (the
  # host library reports bad input by throwing), and its JavaScript-based kind wraps calls.
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "i[3-6]86" OR CMAKE_SIZEOF_VOID_P EQUAL 4)
  # Double arithmetic on SSE2, not the x87 unit.
  add_compile_options(-msse2 -mfpmath=sse)
endif()
if(ZR_SANITIZE)
  # float-cast-overflow: an out-of-range float -> int conversion is a fault too (GCC leaves it
  # out of "undefined").
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(ZR_FUZZ)
  # Coverage for libFuzzer in every library and program; the fuzz programs add the fuzzer's
  # main at link time.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
