# cmake -DWIN_BUILD=DIR -P cmake/Dist.cmake: gathers the modules of the 32-bit Windows build,
# each as NAME.sep (the DLL itself, under the name SynthEdit loads), the installer and a short
# installation text into DIR/dist, a folder a user can copy as it is.
if(NOT WIN_BUILD)
  message(FATAL_ERROR "usage: cmake -DWIN_BUILD=build-win32 -P cmake/Dist.cmake")
endif()
file(GLOB dlls ${WIN_BUILD}/lib/*.dll)
if(NOT dlls)
  message(FATAL_ERROR "no DLLs in ${WIN_BUILD}/lib (run make dll)")
endif()
set(installer ${WIN_BUILD}/tools/installer/zr-modules-setup.exe)
if(NOT EXISTS ${installer})
  message(FATAL_ERROR "no ${installer} (make dll builds it with makensis: scripts/setup.sh installs nsis)")
endif()
load_cache(${WIN_BUILD} READ_WITH_PREFIX "" CMAKE_PROJECT_VERSION)
set(dist ${WIN_BUILD}/dist)
file(REMOVE_RECURSE ${dist})
file(MAKE_DIRECTORY ${dist})
file(COPY ${installer} DESTINATION ${dist})

set(names "")
foreach(f ${dlls})
  get_filename_component(n ${f} NAME_WE)
  configure_file(${f} ${dist}/${n}.sep COPYONLY)
  string(APPEND names "  ${n}.sep\r\n")
endforeach()
# CRLF line ends: the text is read on Windows.
file(WRITE ${dist}/INSTALL.txt
  "ZR modules for SynthEdit ${CMAKE_PROJECT_VERSION}, 32-bit Windows\r\n"
  "\r\n"
  "Each .sep file in this folder is one module for 32-bit SynthEdit:\r\n"
  "${names}"
  "\r\n"
  "Where they go: the folder from which SynthEdit loads its modules.\r\n"
  "  SynthEdit 1.2 and later, 32-bit: C:\\Program Files (x86)\\Common Files\\SynthEdit\\Modules\r\n"
  "    (on 32-bit Windows: C:\\Program Files\\Common Files\\SynthEdit\\Modules)\r\n"
  "  SynthEdit 1.1: the \"modules\" folder in SynthEdit's own folder.\r\n"
  "The modules are 32-bit x86: a 64-bit SynthEdit cannot load them.\r\n"
  "\r\n"
  "To install with the installer: close SynthEdit, run zr-modules-setup.exe and keep the folder\r\n"
  "it offers (the first above) or choose SynthEdit 1.1's. It installs the modules and an\r\n"
  "uninstaller, listed among the installed programs as \"ZR modules for SynthEdit\". Without\r\n"
  "questions: zr-modules-setup.exe /S /D=FOLDER (FOLDER last and without quotes); a folder it\r\n"
  "cannot write is reported and it exits with code 2.\r\n"
  "\r\n"
  "To install by hand: close SynthEdit, copy the .sep files into that folder, replacing older\r\n"
  "copies of the same names, and start SynthEdit again. The modules then appear in its module\r\n"
  "list.\r\n"
  "\r\n"
  "The multi-oscillators (multi_osc4.sep, multi_osc_out8.sep) play only when their\r\n"
  "ZR_Osc_Link input is wired: wire osc_link to the multi-oscillators, that is add the table\r\n"
  "link module (osc_link.sep, \"ZR_Osc_Link\") and wire its output to the ZR_Osc_Link input of\r\n"
  "each multi-oscillator. One link can feed any number of oscillators.\r\n"
  "\r\n"
  "Nothing else needs to be installed: each module carries its own C++ runtime and uses only\r\n"
  "Windows' own KERNEL32.dll and msvcrt.dll.\r\n"
  "\r\n"
  "To uninstall: close SynthEdit and remove \"ZR modules for SynthEdit\" from the installed\r\n"
  "programs (or run zr-modules-uninstall.exe in the modules folder); after a copy by hand,\r\n"
  "delete the copied .sep files.\r\n")
list(LENGTH dlls count)
message(STATUS "${dist}: ${count} modules (.sep), zr-modules-setup.exe and INSTALL.txt")
