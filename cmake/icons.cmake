# Draws the size x size icon into output with wellenfloh-fish-icon (the game
# build's own, or in a cross build its host's): by hand where assets/icons
# has a picture of that size, from the fish otherwise; MASKABLE draws one a
# launcher may cut to its own shape. Every build draws the icons it ships.
function(wellenfloh_draw_icon size output)
  cmake_parse_arguments(PARSE_ARGV 2 icon "MASKABLE" "" "")
  set(drawn ${CMAKE_SOURCE_DIR}/assets/icons/${size}.xpm)
  if(icon_MASKABLE)
    set(command wellenfloh-fish-icon --maskable ${WELLENFLOH_SPRITE_SOURCE_DIR})
    set(sources ${WELLENFLOH_SPRITE_SOURCES})
  elseif(EXISTS ${drawn})
    set(command wellenfloh-fish-icon ${drawn})
    set(sources ${drawn})
  else()
    set(command wellenfloh-fish-icon ${WELLENFLOH_SPRITE_SOURCE_DIR})
    set(sources ${WELLENFLOH_SPRITE_SOURCES})
  endif()
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${command} ${size} ${output}
    DEPENDS wellenfloh-fish-icon ${sources}
    COMMENT "Drawing the ${size} x ${size} icon"
    VERBATIM
  )
endfunction()
