# The browser machine and the page that plays the game: build/web/ is a
# static folder (page, script, WebAssembly, the sprite files as the game's
# data) for any web server. Configured with emcmake, see "make web".

set(WELLENFLOH_WEB_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the static site is written")
set(WELLENFLOH_PAGE_DIR ${CMAKE_SOURCE_DIR}/src/machines/web/page)

add_executable(wellenfloh-web-game ${CMAKE_SOURCE_DIR}/src/programs/wellenfloh_web_main.cpp)
target_link_libraries(wellenfloh-web-game PRIVATE wellenfloh-runs wellenfloh-web)
set_target_properties(wellenfloh-web-game PROPERTIES
  OUTPUT_NAME wellenfloh RUNTIME_OUTPUT_DIRECTORY ${WELLENFLOH_WEB_DIR})
add_dependencies(wellenfloh-web-game wellenfloh-sprites)

# The sprite files lie in the root of the virtual file system, the folder
# the program runs in.
set(preload)
foreach(sprite IN LISTS WELLENFLOH_SPRITE_FILES)
  get_filename_component(name ${sprite} NAME)
  list(APPEND preload "SHELL:--preload-file ${sprite}@/${name}")
endforeach()
set_property(TARGET wellenfloh-web-game APPEND PROPERTY LINK_DEPENDS ${WELLENFLOH_SPRITE_FILES})

# The page's own script calls the exports; the program lends the page its
# thread in wf_sleep_until, where Asyncify unwinds it.
target_link_options(wellenfloh-web-game PRIVATE
  -O2
  -sENVIRONMENT=web
  -sASYNCIFY=1
  -sASYNCIFY_IMPORTS=['wf_sleep_until']
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sEXPORTED_FUNCTIONS=['_main','_wf_fill_sound','_wf_shown_page','_wf_text_screen','_wf_run_state','_wf_asked_code','_wf_machine_key','_wf_fullscreen_key','_wf_save_recording_key','_wf_pause_key','_wf_recording_data','_wf_recording_size','_wf_recording_ended','_wf_replay_buffer','_wf_replay_start','_wf_replay_state']
  -sEXPORTED_RUNTIME_METHODS=['UTF8ToString']
  ${preload}
)

# The page files beside what emscripten writes.
set(page_files index.html wellenfloh-page.js recordings.js speaker-worklet.js)
set(page_outputs)
foreach(file IN LISTS page_files)
  add_custom_command(
    OUTPUT ${WELLENFLOH_WEB_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${WELLENFLOH_PAGE_DIR}/${file} ${WELLENFLOH_WEB_DIR}/${file}
    DEPENDS ${WELLENFLOH_PAGE_DIR}/${file}
    VERBATIM)
  list(APPEND page_outputs ${WELLENFLOH_WEB_DIR}/${file})
endforeach()
add_custom_target(wellenfloh-page ALL DEPENDS ${page_outputs})
