# The Windows programs and what ships them (make windows): wellenfloh.exe, a
# windowed program, and wellenfloh-sim.exe, a console program, each with the
# fish icon, its version and its manifest; beside them the sixteen sprite
# files, in WELLENFLOH_GAME_DIR. From that folder, a zip to unpack and play
# and an installer for the user alone, both in the same folder.

set(windows ${CMAKE_SOURCE_DIR}/packaging/windows)
set(made ${CMAKE_BINARY_DIR}/packaging)
set(WELLENFLOH_ICO ${made}/wellenfloh.ico)
set(WELLENFLOH_MANIFEST ${made}/wellenfloh.manifest)
string(REPLACE "." "," WELLENFLOH_RC_VERSION "${PROJECT_VERSION}.0")
set(WELLENFLOH_FILE_VERSION "${PROJECT_VERSION}.0")

# The icon holds the fish icons of the sizes Windows shows.
set(icon_pngs)
foreach(size 16 24 32 48 64 256)
  wellenfloh_draw_icon(${size} ${made}/icons/${size}.png)
  list(APPEND icon_pngs ${made}/icons/${size}.png)
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${WELLENFLOH_ICO}
  COMMAND ${Python3_EXECUTABLE} ${windows}/make_ico.py ${WELLENFLOH_ICO} ${icon_pngs}
  DEPENDS ${windows}/make_ico.py ${icon_pngs}
  COMMENT "Packing the fish icon for Windows"
  VERBATIM)
add_custom_target(wellenfloh-windows-icon DEPENDS ${WELLENFLOH_ICO})
configure_file(${windows}/wellenfloh.manifest ${WELLENFLOH_MANIFEST} @ONLY)

foreach(WELLENFLOH_PROGRAM IN ITEMS wellenfloh wellenfloh-sim)
  if(WELLENFLOH_PROGRAM STREQUAL wellenfloh)
    set(WELLENFLOH_DESCRIPTION "WELLENFLOH")
  else()
    set(WELLENFLOH_DESCRIPTION "WELLENFLOH without a screen, in virtual time")
  endif()
  set(rc ${made}/${WELLENFLOH_PROGRAM}.rc)
  configure_file(${windows}/program.rc.in ${rc} @ONLY)
  target_sources(${WELLENFLOH_PROGRAM} PRIVATE ${rc} ${CMAKE_SOURCE_DIR}/src/programs/console_windows.cpp)
  add_dependencies(${WELLENFLOH_PROGRAM} wellenfloh-windows-icon)
endforeach()
set_target_properties(wellenfloh PROPERTIES WIN32_EXECUTABLE ON)

# What is shipped: the programs, the sprite files and the licence.
set(shipped_name wellenfloh-${PROJECT_VERSION})
set(shipped ${CMAKE_BINARY_DIR}/${shipped_name})
set(zip ${WELLENFLOH_GAME_DIR}/wellenfloh-${PROJECT_VERSION}-windows-x64.zip)
set(setup ${WELLENFLOH_GAME_DIR}/wellenfloh-${PROJECT_VERSION}-setup.exe)
add_custom_command(
  OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${shipped}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${shipped}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:wellenfloh> $<TARGET_FILE:wellenfloh-sim>
    ${WELLENFLOH_SPRITE_FILES} ${shipped}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${shipped}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  COMMAND zip -q -X -r ${zip} ${shipped_name}
  DEPENDS wellenfloh wellenfloh-sim wellenfloh-sprites ${CMAKE_SOURCE_DIR}/LICENSE
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing ${zip}"
  VERBATIM)
add_custom_command(
  OUTPUT ${setup}
  COMMAND makensis -V2 -DVERSION=${PROJECT_VERSION} -DSHIPPED=${shipped} -DICON=${WELLENFLOH_ICO}
    -DOUTFILE=${setup} ${windows}/wellenfloh.nsi
  DEPENDS ${zip} ${WELLENFLOH_ICO} ${windows}/wellenfloh.nsi
  COMMENT "Making the installer ${setup}"
  VERBATIM)
add_custom_target(wellenfloh-windows-packages ALL DEPENDS ${zip} ${setup})

# The Windows forms' own tests (tests/windows runs them under Wine), with
# GoogleTest from the sources Debian ships; not part of what make windows
# builds.
set(WELLENFLOH_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources")
add_library(wellenfloh-windows-gtest STATIC EXCLUDE_FROM_ALL
  ${WELLENFLOH_GTEST_SOURCE}/src/gtest-all.cc ${WELLENFLOH_GTEST_SOURCE}/src/gtest_main.cc)
target_include_directories(wellenfloh-windows-gtest SYSTEM PUBLIC ${WELLENFLOH_GTEST_SOURCE}/include
  PRIVATE ${WELLENFLOH_GTEST_SOURCE})
target_compile_options(wellenfloh-windows-gtest PRIVATE -w)
add_executable(wellenfloh-windows-tests EXCLUDE_FROM_ALL
  ${CMAKE_SOURCE_DIR}/tests/pc/dos_file_windows_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/machines/desktop/windows/file_system_test.cpp)
target_link_libraries(wellenfloh-windows-tests PRIVATE wellenfloh-desktop wellenfloh-windows-gtest)
set_target_properties(wellenfloh-windows-tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
