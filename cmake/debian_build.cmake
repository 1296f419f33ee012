# What players get is built as Debian builds its own packages: with the
# flags of dpkg-buildflags and every hardening feature on (stack protector,
# FORTIFY, full RELRO with BIND_NOW), the build paths mapped so that the
# binaries do not depend on the folder they were built in, and stripped on
# installing as dh_strip strips. The sanitizer and fuzz builds bring their
# own instrumentation and go without.
if(WELLENFLOH_SANITIZE OR WELLENFLOH_FUZZ OR NOT CMAKE_SYSTEM_NAME STREQUAL Linux)
  set(hardening_by_default OFF)
else()
  set(hardening_by_default ON)
endif()
option(WELLENFLOH_HARDENING "Build with Debian's hardening flags (dpkg-buildflags) and strip as Debian does" ${hardening_by_default})
if(NOT WELLENFLOH_HARDENING)
  return()
endif()

find_program(WELLENFLOH_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
# The optimisation and debug info are the build type's.
foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
            ${WELLENFLOH_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  if(kind STREQUAL LDFLAGS)
    add_link_options(${flags})
  else()
    add_compile_options(${flags})
  endif()
endforeach()
# dpkg-buildflags maps the source folder to "."; a build folder elsewhere is
# named as if it were the source's build/ (the later map takes precedence).
add_compile_options(-ffile-prefix-map=${CMAKE_BINARY_DIR}=./build)

# cmake --install --strip and the package strip with this: the symbols, the
# debug info and the compiler's notes, which no program reads.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/debian-strip CONTENT [[#!/bin/sh
exec "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note "$@"
]] @ONLY)
file(CHMOD ${CMAKE_BINARY_DIR}/debian-strip PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_STRIP ${CMAKE_BINARY_DIR}/debian-strip)
