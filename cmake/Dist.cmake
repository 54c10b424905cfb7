# cmake -DWIN_BUILD=DIR -P cmake/Dist.cmake: gathers the DLLs of the 32-bit Windows build and
# a short installation text into DIR/dist, a folder a user can copy as it is.
if(NOT WIN_BUILD)
  message(FATAL_ERROR "usage: cmake -DWIN_BUILD=build-win32 -P cmake/Dist.cmake")
endif()
file(GLOB dlls ${WIN_BUILD}/lib/*.dll)
if(NOT dlls)
  message(FATAL_ERROR "no DLLs in ${WIN_BUILD}/lib (run make dll)")
endif()
set(dist ${WIN_BUILD}/dist)
file(REMOVE_RECURSE ${dist})
file(MAKE_DIRECTORY ${dist})
file(COPY ${dlls} DESTINATION ${dist})

set(names "")
foreach(f ${dlls})
  get_filename_component(n ${f} NAME)
  string(APPEND names "  ${n}\r\n")
endforeach()
# CRLF line ends: the text is read on Windows.
file(WRITE ${dist}/INSTALL.txt
  "SynthEdit modules, 32-bit Windows\r\n"
  "\r\n"
  "Each DLL in this folder is one module for 32-bit SynthEdit:\r\n"
  "${names}"
  "\r\n"
  "To install: close SynthEdit, copy the DLLs into the folder from which SynthEdit loads its\r\n"
  "modules (its \"modules\" folder, as set in SynthEdit's preferences), replacing older copies\r\n"
  "of the same names, and start SynthEdit again. The modules then appear in its module list.\r\n"
  "\r\n"
  "The multi-oscillators (multi_osc4.dll, multi_osc_out8.dll) play only when their\r\n"
  "ZR_Osc_Link input is wired: wire osc_link to the multi-oscillators, that is add the table\r\n"
  "link module (osc_link.dll, \"ZR_Osc_Link\") and wire its output to the ZR_Osc_Link input of\r\n"
  "each multi-oscillator. One link can feed any number of oscillators.\r\n"
  "\r\n"
  "Nothing else needs to be installed: each DLL carries its own C++ runtime and uses only\r\n"
  "Windows' own KERNEL32.dll and msvcrt.dll. The DLLs are 32-bit x86 and load only into a\r\n"
  "32-bit host.\r\n"
  "\r\n"
  "To uninstall: close SynthEdit and delete the copied DLLs.\r\n")
list(LENGTH dlls count)
message(STATUS "${dist}: ${count} DLLs and INSTALL.txt")
