# The browser machine and the page that plays the game: build/web/ is a
# static folder (page, script, WebAssembly with the sprite files in it) for
# any web server. Configured with emcmake, see "make web".

set(WELLENFLOH_WEB_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the static site is written")
set(WELLENFLOH_PAGE_DIR ${CMAKE_SOURCE_DIR}/src/machines/web/page)

add_executable(wellenfloh-web-game ${CMAKE_SOURCE_DIR}/src/programs/wellenfloh_web_main.cpp)
target_link_libraries(wellenfloh-web-game PRIVATE wellenfloh-runs wellenfloh-web)
set_target_properties(wellenfloh-web-game PROPERTIES
  OUTPUT_NAME wellenfloh RUNTIME_OUTPUT_DIRECTORY ${WELLENFLOH_WEB_DIR})

# The sprite files are carried in the program: the game opens them by name
# as it would on a disk (src/pc/dos_file_web.cpp), and the page loads no file
# system for them.
set(carried_files ${CMAKE_BINARY_DIR}/generated/carried_files.cpp)
add_custom_command(
  OUTPUT ${carried_files}
  COMMAND ${CMAKE_COMMAND} "-DFILES=${WELLENFLOH_SPRITE_FILES}" -DOUTPUT=${carried_files}
          -P ${CMAKE_SOURCE_DIR}/cmake/web_carried_files.cmake
  DEPENDS ${WELLENFLOH_SPRITE_FILES} ${CMAKE_SOURCE_DIR}/cmake/web_carried_files.cmake
  VERBATIM)
target_sources(wellenfloh-web-game PRIVATE ${carried_files})

# The page calls the program's EMSCRIPTEN_KEEPALIVE functions, which
# src/machines/web/web_doorway.cpp alone defines, as the module exports
# them; the program lends the page its thread in wf_page_sleep_until,
# where Asyncify unwinds it. Linked at the level the code is compiled at
# (WELLENFLOH_WEB_LEVEL). emmalloc, emscripten's smaller allocator, takes
# 6 KB less than dlmalloc.
target_link_options(wellenfloh-web-game PRIVATE
  -sENVIRONMENT=web
  -sASYNCIFY=1
  -sASYNCIFY_IMPORTS=['wf_page_sleep_until']
  -sALLOW_MEMORY_GROWTH=1
  -sMALLOC=emmalloc
  -sINITIAL_MEMORY=33554432
  -sEXPORTED_RUNTIME_METHODS=['UTF8ToString']
  -sFILESYSTEM=0
)

# The page files beside what emscripten writes, and the page's icons: the
# browser tab's (the one drawn by hand), the phone's home screen and the app
# launchers', and one a launcher may cut to its own shape. Every file of the
# page's folder is a file of the site: a new module needs naming only where
# it is imported. The start script and the page name the site's files.
file(GLOB page_files CONFIGURE_DEPENDS RELATIVE ${WELLENFLOH_PAGE_DIR} ${WELLENFLOH_PAGE_DIR}/*)
set(configured_files index.html page-start.js)
list(REMOVE_ITEM page_files service-worker.js ${configured_files})
set(icon_files)
foreach(size 32 180 192 512)
  wellenfloh_draw_icon(${size} ${WELLENFLOH_WEB_DIR}/icon-${size}.png)
  list(APPEND icon_files icon-${size}.png)
endforeach()
wellenfloh_draw_icon(512 ${WELLENFLOH_WEB_DIR}/icon-maskable-512.png MASKABLE)
list(APPEND icon_files icon-maskable-512.png)
# Every file of the site, the program's first: the page names the first one
# missing when it cannot start, and the offline copy keeps them all.
set(site_files wellenfloh.js wellenfloh.wasm ${page_files} page-start.js ${icon_files} index.html)
list(JOIN site_files " " WELLENFLOH_SITE_FILES)

list(TRANSFORM icon_files PREPEND ${WELLENFLOH_WEB_DIR}/ OUTPUT_VARIABLE page_outputs)
foreach(file IN LISTS page_files)
  set(source ${WELLENFLOH_PAGE_DIR}/${file})
  add_custom_command(
    OUTPUT ${WELLENFLOH_WEB_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${WELLENFLOH_WEB_DIR}/${file}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND page_outputs ${WELLENFLOH_WEB_DIR}/${file})
endforeach()
foreach(file IN LISTS configured_files)
  configure_file(${WELLENFLOH_PAGE_DIR}/${file} ${WELLENFLOH_WEB_DIR}/${file} @ONLY)
  list(APPEND page_outputs ${WELLENFLOH_WEB_DIR}/${file})
endforeach()

# The service worker, with the version of this build: a digest of every file.
add_custom_command(
  OUTPUT ${WELLENFLOH_WEB_DIR}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${WELLENFLOH_WEB_DIR} "-DSITE_FILES=${site_files}"
          -DTEMPLATE=${WELLENFLOH_PAGE_DIR}/service-worker.js -P ${CMAKE_SOURCE_DIR}/cmake/web_service_worker.cmake
  DEPENDS ${page_outputs} wellenfloh-web-game
          ${WELLENFLOH_PAGE_DIR}/service-worker.js ${CMAKE_SOURCE_DIR}/cmake/web_service_worker.cmake
  VERBATIM)
add_custom_target(wellenfloh-page ALL DEPENDS ${page_outputs} ${WELLENFLOH_WEB_DIR}/service-worker.js)
