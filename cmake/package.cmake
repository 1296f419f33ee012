# The Debian binary package: make package writes build/wellenfloh_VERSION_ARCH.deb
# from the installation above, at prefix /usr; its dependencies are those of
# the linked libraries (dpkg-shlibdeps).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wellenfloh)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${WELLENFLOH_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install step sees /usr as its prefix (the menu entry names the game
# by it) and writes below the package's staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
# Every file and archive member carries the changelog's time (a time set from
# outside, as Debian's build tools set it, is kept).
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/package_time.cmake CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @WELLENFLOH_SOURCE_DATE_EPOCH@)
endif()
]] @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/package_time.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${WELLENFLOH_WEB_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "underwater arcade game in 16 EGA colours")
set(CPACK_PACKAGE_DESCRIPTION "WELLENFLOH is a single-player arcade game as it ran on a DOS PC with an
EGA card and a PC speaker: 640 x 200 pixels, 16 colours, every text in
German. You steer a fish through a coral reef; things drift in from the
right, some good to eat, others costing a fish. Pick up ammunition and
shoot what can be shot. At the end of the first of two levels a dragon
rises and fires aimed fireballs at you.

The package also holds wellenfloh-sim, which runs the game without a
screen in virtual time, for pictures, sound files and traces.")
# Only what the game itself installs; the test and tool targets install
# nothing.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
