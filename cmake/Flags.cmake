# Warnings on; no FMA contraction, so that the native and the 32-bit Windows builds round alike.
add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off)
# Warnings as errors, for our own code only: the libraries' headers come through their
# imported targets as system headers, which report nothing. The Makefile turns it on in every
# build it makes (WERROR=OFF there to go without), so that a new warning fails `make test`.
option(ZR_WERROR "treat warnings in our own code as errors" OFF)
if(ZR_WERROR)
  add_compile_options(-Werror)
endif()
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
if(ZR_TSAN)
  # -O1 (after the build type's -O2): what the sanitizer's authors advise, and a build that is
  # quicker by a sixth.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=thread)
endif()
if(ZR_FUZZ)
  # The sanitizers in every library and program; the fuzz programs add the fuzzer's main at
  # link time. Coverage for libFuzzer only in the module code (zr_fuzz_coverage, applied to the
  # deliverables and the objects they share): the host and the validator around a module
  # then cost the sanitizers alone, and the fuzzer's features are the module's behaviour.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
function(zr_fuzz_coverage target)
  if(ZR_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
