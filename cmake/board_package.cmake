# The shared board's installation and its own Debian package,
# wellenfloh-board_VERSION_ARCH.deb beside the game's: the server, its
# manual page, a systemd unit and BOARD.md. It depends on the game's package
# for wellenfloh-sim and the sprite files, and ships no page.
#
#   cpack --config build/CPackBoardConfig.cmake      (make package-board)
#
# Its files are the install component "board", installed only when asked
# for: make install and the game's package leave them out.

set(board_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/wellenfloh-board)

install(TARGETS wellenfloh-board RUNTIME DESTINATION ${WELLENFLOH_INSTALL_PROGRAMS}
  COMPONENT board EXCLUDE_FROM_ALL)

configure_file(${packaging}/wellenfloh-board.8 ${made}/wellenfloh-board.8.in @ONLY)
add_custom_command(
  OUTPUT ${made}/wellenfloh-board.8.gz
  COMMAND wellenfloh-manpage wellenfloh-board ${made}/wellenfloh-board.8.in ${made}/wellenfloh-board.8
  COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${made}/wellenfloh-board.8 ${made}/wellenfloh-board.8.gz
  DEPENDS wellenfloh-manpage ${made}/wellenfloh-board.8.in
  VERBATIM
)
add_custom_target(wellenfloh-board-page ALL DEPENDS ${made}/wellenfloh-board.8.gz)
install(FILES ${made}/wellenfloh-board.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
  COMPONENT board EXCLUDE_FROM_ALL)

# The unit names the program where the package puts it.
set(WELLENFLOH_BOARD_PROGRAM /usr/${WELLENFLOH_INSTALL_PROGRAMS}/wellenfloh-board)
configure_file(${packaging}/wellenfloh-board.service ${made}/wellenfloh-board.service @ONLY)
install(FILES ${made}/wellenfloh-board.service DESTINATION lib/systemd/system
  COMPONENT board EXCLUDE_FROM_ALL)

install(FILES ${packaging}/board/wellenfloh-board.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME wellenfloh-board
  COMPONENT board EXCLUDE_FROM_ALL)

install(FILES ${CMAKE_SOURCE_DIR}/docs/BOARD.md ${made}/copyright ${made}/changelog.gz
  DESTINATION ${board_doc} COMPONENT board EXCLUDE_FROM_ALL)

configure_file(${packaging}/board/CPackBoardConfig.cmake.in ${CMAKE_BINARY_DIR}/CPackBoardConfig.cmake @ONLY)
