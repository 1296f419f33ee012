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

# The changelog's newest entry dates everything the downloads hold: the
# programs' time stamps and every file in the zip and the installer, so that
# the same source gives the same bytes whenever and wherever it is built. A
# SOURCE_DATE_EPOCH set from outside wins.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(WELLENFLOH_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*  " "" changed "${trailer}")
  execute_process(COMMAND date -u -d "${changed}" +%s
    OUTPUT_VARIABLE WELLENFLOH_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
endif()
set(dated ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${WELLENFLOH_SOURCE_DATE_EPOCH})
set_target_properties(wellenfloh wellenfloh-sim PROPERTIES CXX_LINKER_LAUNCHER "${dated}")

# The notices of the libraries built in, from their licence files.
set(notices ${made}/THIRD-PARTY-NOTICES.txt)
get_filename_component(licenses ${WELLENFLOH_WINDOWS_DEPS}/licenses REALPATH)
file(GLOB_RECURSE licence_files ${licenses}/*)
add_custom_command(
  OUTPUT ${notices}
  COMMAND ${CMAKE_COMMAND} -DLICENSES=${licenses} -DOUT=${notices} -P ${CMAKE_SOURCE_DIR}/cmake/windows_notices.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/windows_notices.cmake ${licence_files}
  COMMENT "Gathering the notices of the libraries built in"
  VERBATIM)

# The read-me, German then English, from the same tables as --help and the
# README (the game build's manual-page maker writes it) and the README's
# table of the game's keys.
set(readme ${made}/README.txt)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in ${made}/README.txt.in @ONLY)
add_custom_command(
  OUTPUT ${readme}
  COMMAND wellenfloh-manpage --windows-readme ${made}/README.txt.in ${CMAKE_SOURCE_DIR}/README.md ${readme}
  DEPENDS ${made}/README.txt.in ${CMAKE_SOURCE_DIR}/README.md
  COMMENT "Writing the Windows read-me"
  VERBATIM)

# What is shipped: the programs, the sprite files, the read-me, the licence
# and the notices. The files are listed once, here, for the zip and for the
# installer, which removes exactly these again.
set(shipped_name wellenfloh-${PROJECT_VERSION})
set(shipped ${CMAKE_BINARY_DIR}/${shipped_name})
set(zip ${WELLENFLOH_GAME_DIR}/wellenfloh-${PROJECT_VERSION}-windows-x64.zip)
set(setup ${WELLENFLOH_GAME_DIR}/wellenfloh-${PROJECT_VERSION}-setup.exe)
set(shipped_files wellenfloh.exe wellenfloh-sim.exe LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt)
foreach(sprite IN LISTS WELLENFLOH_SPRITE_FILES)
  get_filename_component(name ${sprite} NAME)
  list(APPEND shipped_files ${name})
endforeach()
list(SORT shipped_files)
set(file_list ${made}/shipped-files.nsh)
set(list_text "")
foreach(name IN LISTS shipped_files)
  string(APPEND list_text "\${SHIPPED_FILE} \"${name}\"\n")
endforeach()
file(CONFIGURE OUTPUT ${file_list} CONTENT "${list_text}" @ONLY)
add_custom_command(
  OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${shipped}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${shipped}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:wellenfloh> $<TARGET_FILE:wellenfloh-sim>
    ${WELLENFLOH_SPRITE_FILES} ${readme} ${notices} ${shipped}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${shipped}/LICENSE.txt
  COMMAND sh ${windows}/pack_zip.sh ${zip} ${shipped_name} ${WELLENFLOH_SOURCE_DATE_EPOCH} ${shipped_files}
  DEPENDS wellenfloh wellenfloh-sim wellenfloh-sprites ${CMAKE_SOURCE_DIR}/LICENSE ${readme} ${notices}
    ${windows}/pack_zip.sh
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing ${zip}"
  VERBATIM)
add_custom_command(
  OUTPUT ${setup}
  COMMAND ${dated} makensis -V2 -DVERSION=${PROJECT_VERSION} -DSHIPPED=${shipped} -DICON=${WELLENFLOH_ICO}
    -DFILES=${file_list} -DOUTFILE=${setup} ${windows}/wellenfloh.nsi
  DEPENDS ${zip} ${WELLENFLOH_ICO} ${windows}/wellenfloh.nsi ${file_list}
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
