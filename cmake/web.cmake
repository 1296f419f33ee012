# The browser machine and the page that plays the game: build/web/ is a
# static folder (page, script, WebAssembly with the sprite files in it) for
# any web server. Configured with emcmake, see "make web".

set(WELLENFLOH_WEB_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the static site is written")
set(WELLENFLOH_PAGE_DIR ${CMAKE_SOURCE_DIR}/src/machines/web/page)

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

# The page calls the program's EMSCRIPTEN_KEEPALIVE functions, which
# src/machines/web/web_doorway.cpp alone defines, as the module exports
# them; the program lends the page its thread in wf_page_sleep_until,
# where Asyncify unwinds it. Linked at the level the code is compiled at
# (WELLENFLOH_WEB_LEVEL). emmalloc, emscripten's smaller allocator, takes
# 6 KB less than dlmalloc. The runtime reads only the options of Module that
# page-program.js gives, decodes text with the browser's TextDecoder, runs
# no code made from strings and has no longjmp: 1.8 KB less script.
set(page_sleep wf_page_sleep_until)
foreach(program wellenfloh-web-game wellenfloh-web-calls)
  add_executable(${program} ${CMAKE_SOURCE_DIR}/src/programs/wellenfloh_web_main.cpp ${carried_files})
  target_link_libraries(${program} PRIVATE wellenfloh-runs wellenfloh-web)
  target_link_options(${program} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sMALLOC=emmalloc
    -sINITIAL_MEMORY=33554432
    -sEXPORTED_RUNTIME_METHODS=['UTF8ToString']
    -sFILESYSTEM=0
    -sINCOMING_MODULE_JS_API=['print','printErr','onAbort','onRuntimeInitialized']
    -sTEXTDECODER=2
    -sDYNAMIC_EXECUTION=0
    -sSUPPORT_LONGJMP=0
  )
endforeach()
set_target_properties(wellenfloh-web-game PROPERTIES
  OUTPUT_NAME wellenfloh RUNTIME_OUTPUT_DIRECTORY ${WELLENFLOH_WEB_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/web_speaker_synth.cmake)

# Asyncify instruments only the functions that can be on the stack when the
# program sleeps: tools/web/asyncify_only.py finds them in the same program
# linked without Asyncify and as the linker leaves it, before binaryen
# inlines anything (-O1: wellenfloh-web-calls, with its function names and
# the linker's map). Instrumenting every function that might reach an
# indirect call made the WebAssembly 51 KB larger.
set(calls_dir ${CMAKE_BINARY_DIR}/asyncify)
set(asyncify_only ${calls_dir}/asyncify-only.txt)
set_target_properties(wellenfloh-web-calls PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${calls_dir}
  RULE_LAUNCH_LINK "${CMAKE_SOURCE_DIR}/tools/web/keep_link_map.sh ${calls_dir}/link.map")
target_link_options(wellenfloh-web-calls PRIVATE -O1 --profiling-funcs -Wl,--print-map)
find_program(WELLENFLOH_WASM_DIS wasm-dis REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${asyncify_only}
  COMMAND ${WELLENFLOH_WASM_DIS} ${calls_dir}/wellenfloh-web-calls.wasm -o ${calls_dir}/calls.wat
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/web/asyncify_only.py ${calls_dir}/calls.wat
          ${calls_dir}/link.map ${EMSCRIPTEN_SYSROOT} ${page_sleep} ${asyncify_only}
  DEPENDS wellenfloh-web-calls ${CMAKE_SOURCE_DIR}/tools/web/asyncify_only.py
  VERBATIM)
add_custom_target(wellenfloh-asyncify-only DEPENDS ${asyncify_only})
add_dependencies(wellenfloh-web-game wellenfloh-asyncify-only)
set_property(TARGET wellenfloh-web-game APPEND PROPERTY LINK_DEPENDS ${asyncify_only})
target_link_options(wellenfloh-web-game PRIVATE
  -sASYNCIFY=1
  -sASYNCIFY_IMPORTS=['${page_sleep}']
  -sASYNCIFY_ONLY=@${asyncify_only}
)

# The page files beside what emscripten writes, and the page's icons: the
# browser tab's (the one drawn by hand), the phone's home screen and the app
# launchers', and one a launcher may cut to its own shape. Every file of the
# page's folder is a file of the site: a new module needs naming only where
# it is imported. The start script and the page name the site's files.
file(GLOB page_files CONFIGURE_DEPENDS RELATIVE ${WELLENFLOH_PAGE_DIR} ${WELLENFLOH_PAGE_DIR}/*)
set(configured_files index.html page-start.js)
list(REMOVE_ITEM page_files service-worker.js ${configured_files})
# Each icon is drawn, then written onto the site by zopflipng, which finds a
# smaller coding of the same pixels (15,614 -> 5,569 bytes for the five),
# the same bytes every time.
find_program(WELLENFLOH_ZOPFLIPNG zopflipng REQUIRED)
set(icon_files)
foreach(icon 32 180 192 512 maskable-512)
  string(REGEX MATCH "[0-9]+" size ${icon})
  set(drawn ${CMAKE_CURRENT_BINARY_DIR}/icons/icon-${icon}.png)
  if(icon MATCHES maskable)
    wellenfloh_draw_icon(${size} ${drawn} MASKABLE)
  else()
    wellenfloh_draw_icon(${size} ${drawn})
  endif()
  add_custom_command(
    OUTPUT ${WELLENFLOH_WEB_DIR}/icon-${icon}.png
    COMMAND ${WELLENFLOH_ZOPFLIPNG} -y -m ${drawn} ${WELLENFLOH_WEB_DIR}/icon-${icon}.png
    DEPENDS ${drawn}
    VERBATIM)
  list(APPEND icon_files icon-${icon}.png)
endforeach()
# Every file of the site, the program's first: the page names the first one
# missing when it cannot start, and the offline copy keeps them all.
set(site_files wellenfloh.js wellenfloh.wasm speaker-synth.wasm ${page_files} page-start.js ${icon_files} index.html)
list(JOIN site_files " " WELLENFLOH_SITE_FILES)
# The start script carries the page's texts in every language, from the
# machine's catalogues.
include(${CMAKE_SOURCE_DIR}/cmake/texts.cmake)
wellenfloh_page_texts(WELLENFLOH_PAGE_TEXTS)

# The page's scripts and style go onto the site minified (esbuild, pinned in
# tools/web): 41 KB less, 12 KB of it gzipped; the service worker once its
# digests are in.
find_program(WELLENFLOH_ESBUILD esbuild PATHS ${CMAKE_SOURCE_DIR}/tools/web/node_modules/.bin
             NO_DEFAULT_PATH REQUIRED)
# emscripten's script comes out with only its whitespace taken out; esbuild
# shortens its local names as well: 42,393 -> 33,341 bytes.
add_custom_command(TARGET wellenfloh-web-game POST_BUILD
  COMMAND ${WELLENFLOH_ESBUILD} ${WELLENFLOH_WEB_DIR}/wellenfloh.js --minify --log-level=warning
          --allow-overwrite --outfile=${WELLENFLOH_WEB_DIR}/wellenfloh.js
  VERBATIM)
function(wellenfloh_site_file source file)
  if(file MATCHES "[.](js|css)$")
    set(write ${WELLENFLOH_ESBUILD} ${source} --minify --log-level=warning --outfile=${WELLENFLOH_WEB_DIR}/${file})
  else()
    set(write ${CMAKE_COMMAND} -E copy ${source} ${WELLENFLOH_WEB_DIR}/${file})
  endif()
  add_custom_command(OUTPUT ${WELLENFLOH_WEB_DIR}/${file} COMMAND ${write} DEPENDS ${source} VERBATIM)
endfunction()
list(TRANSFORM icon_files PREPEND ${WELLENFLOH_WEB_DIR}/ OUTPUT_VARIABLE page_outputs)
foreach(file IN LISTS page_files)
  wellenfloh_site_file(${WELLENFLOH_PAGE_DIR}/${file} ${file})
  list(APPEND page_outputs ${WELLENFLOH_WEB_DIR}/${file})
endforeach()
foreach(file IN LISTS configured_files)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WELLENFLOH_PAGE_DIR}/${file})
  file(READ ${WELLENFLOH_PAGE_DIR}/${file} text)
  if(file STREQUAL index.html)
    # The page's markup without its comments and indentation.
    string(REGEX REPLACE "<!--[^>]*-->" "" text "${text}")
    string(REGEX REPLACE "\n[ ]*" "\n" text "${text}")
    string(REGEX REPLACE "\n\n+" "\n" text "${text}")
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/page/${file} CONTENT "${text}" @ONLY)
  wellenfloh_site_file(${CMAKE_CURRENT_BINARY_DIR}/page/${file} ${file})
  list(APPEND page_outputs ${WELLENFLOH_WEB_DIR}/${file})
endforeach()

# The service worker, with the version of this build: a digest of every file.
add_custom_command(
  OUTPUT ${WELLENFLOH_WEB_DIR}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${WELLENFLOH_WEB_DIR} "-DSITE_FILES=${site_files}"
          -DTEMPLATE=${WELLENFLOH_PAGE_DIR}/service-worker.js -P ${CMAKE_SOURCE_DIR}/cmake/web_service_worker.cmake
  COMMAND ${WELLENFLOH_ESBUILD} ${WELLENFLOH_WEB_DIR}/service-worker.js --minify --log-level=warning
          --allow-overwrite --outfile=${WELLENFLOH_WEB_DIR}/service-worker.js
  DEPENDS ${page_outputs} wellenfloh-web-game wellenfloh-speaker-synth
          ${WELLENFLOH_PAGE_DIR}/service-worker.js ${CMAKE_SOURCE_DIR}/cmake/web_service_worker.cmake
  VERBATIM)
add_custom_target(wellenfloh-page ALL DEPENDS ${page_outputs} ${WELLENFLOH_WEB_DIR}/service-worker.js)
