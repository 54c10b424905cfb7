# zr_link_sem_description(TARGET XML): the 64-bit Windows build links the description file XML
# into TARGET as the resource GMPXML 1 (by windres), rebuilt when the file changes.
function(zr_link_sem_description target xml)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_description.rc)
  file(WRITE ${rc} "1 GMPXML \"${xml}\"\n")
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${xml})
  target_sources(${target} PRIVATE ${rc})
endfunction()

# zr_add_deliverable(NAME SOURCES...): one module library named after its deliverable
# (vol_add.so / vol_add.dll, no "lib" prefix), holding the frame and exactly one module. The
# 64-bit Windows build names it vol_add.sem, the name 64-bit SynthEdit loads, in the build's
# own folder.
# In the browser build it is an archive (vol_add.a), which tools/web links into the playground
# as one object that keeps its symbols to itself.
function(zr_add_deliverable name)
  if(EMSCRIPTEN)
    add_library(${name} STATIC ${ARGN} $<TARGET_OBJECTS:zr_frame>)
  else()
    add_library(${name} MODULE ${ARGN} $<TARGET_OBJECTS:zr_frame>)
  endif()
  zr_fuzz_coverage(${name})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    ARCHIVE_OUTPUT_DIRECTORY ${ZR_LIB_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${ZR_LIB_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${ZR_LIB_DIR})
  if(WIN32)
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set_target_properties(${name} PROPERTIES SUFFIX ".sem" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
      # The module's description as the resource GMPXML 1, which the host reads when it scans
      # its modules: the one the native build wrote from the same module (NAME.xml).
      zr_link_sem_description(${name} ${ZR_NATIVE_BUILD_DIR}/lib/${name}.xml)
    endif()
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      # The 32-bit Windows stack is 4-byte aligned (the host calls so) and every function that
      # needs more realigns its own frame; keeping 16 bytes for callees besides made each
      # process function realign, which costs its frame pointer, a general register of seven.
      target_compile_options(${name} PRIVATE -mpreferred-stack-boundary=2)
    endif()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Fill and copy loops stay loops rather than becoming memset and memmove calls: a block is
    # short, and the 32-bit Windows C library's are slow under Wine (several times a loop's
    # cost). The values written are the same.
    target_compile_options(${name} PRIVATE -fno-tree-loop-distribute-patterns)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZR_DELIVERABLES ${name})
endfunction()
