# Cross build only: the header-only Debian packages (nlohmann-json, CLI11) live in the build
# machine's /usr/include, which must not be on the cross compiler's include path (it would
# pull in glibc headers). A directory in the build tree holds symlinks to just those two
# header folders, and small package configs in the build tree make find_package() give
# targets that point there.
set(ZR_CROSS_INCLUDE_DIR ${CMAKE_BINARY_DIR}/cross-include)
set(ZR_CROSS_PACKAGE_DIR ${CMAKE_BINARY_DIR}/cross-packages)
file(MAKE_DIRECTORY ${ZR_CROSS_INCLUDE_DIR})

# zr_cross_header_package(PACKAGE TARGET HEADER_DIR): the version is the installed package's.
function(zr_cross_header_package package target header_dir)
  set(system_version_file /usr/share/cmake/${package}/${package}ConfigVersion.cmake)
  if(NOT IS_DIRECTORY /usr/include/${header_dir} OR NOT EXISTS ${system_version_file})
    message(FATAL_ERROR "${package} is not installed (run scripts/setup.sh)")
  endif()
  file(STRINGS ${system_version_file} version_line REGEX "set\\(PACKAGE_VERSION \"")
  string(REGEX REPLACE ".*\"(.*)\".*" "\\1" version "${version_line}")
  file(CREATE_LINK /usr/include/${header_dir} ${ZR_CROSS_INCLUDE_DIR}/${header_dir} SYMBOLIC)
  set(dir ${ZR_CROSS_PACKAGE_DIR}/${package})
  file(WRITE ${dir}/${package}Config.cmake
    "if(NOT TARGET ${target})\n"
    "  add_library(${target} INTERFACE IMPORTED GLOBAL)\n"
    "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${ZR_CROSS_INCLUDE_DIR}\")\n"
    "endif()\n")
  file(WRITE ${dir}/${package}ConfigVersion.cmake
    "set(PACKAGE_VERSION ${version})\n"
    "if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)\n"
    "  set(PACKAGE_VERSION_COMPATIBLE FALSE)\n"
    "else()\n"
    "  set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
    "endif()\n")
  set(${package}_DIR ${dir} CACHE PATH "cross build: ${package} headers from the build tree" FORCE)
endfunction()

zr_cross_header_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
zr_cross_header_package(CLI11 CLI11::CLI11 CLI)

# Boost's header-only parts (the XML reader of the module descriptions): the headers alone.
if(NOT IS_DIRECTORY /usr/include/boost/property_tree)
  message(FATAL_ERROR "Boost's headers are not installed (run scripts/setup.sh)")
endif()
file(CREATE_LINK /usr/include/boost ${ZR_CROSS_INCLUDE_DIR}/boost SYMBOLIC)
