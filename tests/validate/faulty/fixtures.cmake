# The fixture modules of faulty_module.cpp: one name per value of its Fault enum, in order.
# Each is built beside the deliverables, never into build/lib, so that it is no deliverable.
set(ZR_FIXTURES sound static_lie sleep_streaming nan_from_finite overrun pin_gap crash_on_list
    hang_on_nan clock_noise leak bad_link alloc_in_process lock_in_status syscall_in_process
    denormal_tail race no_role no_description reach_lie reach_no_unit)
set(ZR_FIXTURE_DIR ${CMAKE_BINARY_DIR}/fixtures)
set(ZR_FIXTURE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/faulty_module.cpp)

# zr_add_fixture(NAME): ZR_FIXTURE_DIR/NAME.so (NAME.dll, NAME.sem), target fixture_NAME (once per
# build).
function(zr_add_fixture name)
  if(TARGET fixture_${name})
    return()
  endif()
  list(FIND ZR_FIXTURES ${name} fault)
  if(fault LESS 0)
    message(FATAL_ERROR "no fixture named ${name}")
  endif()
  add_library(fixture_${name} MODULE ${ZR_FIXTURE_SOURCE} $<TARGET_OBJECTS:zr_frame>)
  set_target_properties(fixture_${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    CXX_VISIBILITY_PRESET hidden LIBRARY_OUTPUT_DIRECTORY ${ZR_FIXTURE_DIR})
  target_compile_definitions(fixture_${name} PRIVATE FAULT=${fault})
  if(WIN32)
    # As the deliverables: the compiler's runtime inside, so that the DLL loads on its own.
    target_link_options(fixture_${name} PRIVATE -static -static-libgcc -static-libstdc++)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      # As the deliverables again: NAME.sem with the description the native build wrote of the
      # same fixture (tests/abi_sem/ has it written).
      set_target_properties(fixture_${name} PROPERTIES SUFFIX ".sem")
      zr_link_sem_description(fixture_${name} ${ZR_NATIVE_BUILD_DIR}/fixtures/${name}.xml)
    endif()
  endif()
endfunction()
