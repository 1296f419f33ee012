# 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, which
# std::thread needs). The libraries the game links come from the build's own
# folder of Windows dependencies (scripts/build-windows-deps) and from
# Debian's mingw zlib; nothing is looked up on the building machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT WELLENFLOH_WINDOWS_DEPS)
  # Without ".." in it: the libraries found there keep the same path from
  # one configure to the next, and nothing is rebuilt for it.
  get_filename_component(WELLENFLOH_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH ${WELLENFLOH_WINDOWS_DEPS} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
