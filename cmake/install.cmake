# The installation, in the layout of the FHS and of Debian's games: the
# programs in PREFIX/games, the sprite files in PREFIX/share/games/wellenfloh,
# the desktop entry, icons, AppStream metadata, manual pages and the README
# under PREFIX/share.
#
#   cmake --install build --prefix P      (or: make install PREFIX=P)

include(GNUInstallDirs)

set(WELLENFLOH_MAINTAINER "WELLENFLOH maintainers <maintainers@users.noreply.c-seed-c233c2ab.example>"
  CACHE STRING "Who answers for the package: name <address>")
# The game's web page, and where a release puts the metadata's screenshots
# (build/screenshots/*.png).
set(WELLENFLOH_WEB_URL "https://knopfwerke.de/wellenfloh/" CACHE STRING "The game's web page, ending in /")
set(WELLENFLOH_SCREENSHOT_URL "${WELLENFLOH_WEB_URL}screenshots/" CACHE STRING
  "Where the screenshots of build/screenshots/ are published, ending in /")

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(made ${CMAKE_BINARY_DIR}/packaging)

# The changelog's newest entry is the version being built.
file(STRINGS ${packaging}/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^wellenfloh \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${newest}\", not version ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/changelog)
configure_file(${packaging}/changelog ${made}/changelog @ONLY)
# Its date is the release date of the metadata and the time of every file in
# the package, so that a package does not depend on when it was built.
find_program(WELLENFLOH_DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
execute_process(COMMAND ${WELLENFLOH_DPKG_PARSECHANGELOG} -l ${made}/changelog -S Timestamp
  OUTPUT_VARIABLE WELLENFLOH_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d @${WELLENFLOH_SOURCE_DATE_EPOCH} +%F
  OUTPUT_VARIABLE WELLENFLOH_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

install(TARGETS wellenfloh wellenfloh-sim RUNTIME DESTINATION ${WELLENFLOH_INSTALL_PROGRAMS})
install(FILES ${WELLENFLOH_SPRITE_FILES} DESTINATION ${WELLENFLOH_INSTALL_DATA})

# The menu entry starts the game by its full installed path: a prefix's
# games folder need not be on the PATH. The path is known only when
# installing (cmake --install --prefix), so the entry is written then.
install(CODE "
  set(WELLENFLOH_EXEC \"\${CMAKE_INSTALL_PREFIX}/${WELLENFLOH_INSTALL_PROGRAMS}/wellenfloh\")
  set(WELLENFLOH_APP_ID ${WELLENFLOH_APP_ID})
  set(WELLENFLOH_RECORDING_TYPE ${WELLENFLOH_RECORDING_TYPE})
  configure_file(\"${packaging}/${WELLENFLOH_APP_ID}.desktop.in\"
                 \"${made}/${WELLENFLOH_APP_ID}.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/applications\"
       TYPE FILE FILES \"${made}/${WELLENFLOH_APP_ID}.desktop\")
")

install(DIRECTORY ${WELLENFLOH_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)

# What a recording is, for the desktop's file managers: its name, its first
# bytes and the game's icon. The package's installation updates the desktop's
# database by itself (shared-mime-info's trigger); an installation into a
# prefix is told by update-mime-database PREFIX/share/mime.
configure_file(${packaging}/${WELLENFLOH_APP_ID}.mime.xml.in ${made}/${WELLENFLOH_APP_ID}.xml @ONLY)
install(FILES ${made}/${WELLENFLOH_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages)

configure_file(${packaging}/${WELLENFLOH_APP_ID}.metainfo.xml.in
  ${made}/${WELLENFLOH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${made}/${WELLENFLOH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The manual pages, their options, machine keys and exit codes filled in
# from the programs' tables.
foreach(program IN ITEMS wellenfloh wellenfloh-sim)
  configure_file(${packaging}/${program}.6 ${made}/${program}.6.in @ONLY)
  add_custom_command(
    OUTPUT ${made}/${program}.6
    COMMAND wellenfloh-manpage ${program} ${made}/${program}.6.in ${made}/${program}.6
    DEPENDS wellenfloh-manpage ${made}/${program}.6.in
    VERBATIM
  )
endforeach()

# Manual pages and the changelog go in compressed, as Debian keeps them.
set(compressed)
foreach(page IN ITEMS wellenfloh.6 wellenfloh-sim.6 changelog)
  add_custom_command(
    OUTPUT ${made}/${page}.gz
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${made}/${page} ${made}/${page}.gz
    DEPENDS ${made}/${page}
    VERBATIM
  )
  list(APPEND compressed ${made}/${page}.gz)
endforeach()
add_custom_target(wellenfloh-compressed-pages ALL DEPENDS ${compressed})
install(FILES ${made}/wellenfloh.6.gz ${made}/wellenfloh-sim.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

configure_file(${packaging}/copyright ${made}/copyright @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${made}/copyright ${made}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Everything the installation takes from the build, for make install and
# make package (which build no tests).
add_custom_target(wellenfloh-installation)
add_dependencies(wellenfloh-installation
  wellenfloh wellenfloh-sim wellenfloh-sprites wellenfloh-icons wellenfloh-compressed-pages)
