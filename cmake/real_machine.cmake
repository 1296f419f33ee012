# The real machine (SDL2 window, speaker and keyboard) and the wellenfloh binary.

find_package(SDL2 REQUIRED)

add_library(wellenfloh-sdl STATIC
  ${CMAKE_SOURCE_DIR}/src/machines/sdl/sdl_backend.cpp
  ${CMAKE_SOURCE_DIR}/src/machines/sdl/sdl_clock.cpp
  ${CMAKE_SOURCE_DIR}/src/machines/sdl/sdl_gamepad.cpp
  ${CMAKE_SOURCE_DIR}/src/machines/sdl/sdl_keys.cpp
  ${CMAKE_SOURCE_DIR}/src/machines/sdl/sdl_speaker.cpp
  ${CMAKE_SOURCE_DIR}/src/machines/sdl/sdl_window.cpp
)
target_link_libraries(wellenfloh-sdl PUBLIC wellenfloh-machine-keys wellenfloh-machine-files SDL2::SDL2)

add_executable(wellenfloh ${CMAKE_SOURCE_DIR}/src/programs/wellenfloh_main.cpp)
target_link_libraries(wellenfloh PRIVATE wellenfloh-trace wellenfloh-sdl)
set_target_properties(wellenfloh PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WELLENFLOH_GAME_DIR})

# The real game in a real X server, played with real key events.
add_test(NAME real_machine_e2e
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/e2e/real_machine_e2e.sh $<TARGET_FILE:wellenfloh>
  WORKING_DIRECTORY ${WELLENFLOH_GAME_DIR})
# Under the sanitizers the desktop libraries (D-Bus, X11) leave their own
# allocations behind at exit; the game's code is leak-checked by the unit tests.
set_tests_properties(real_machine_e2e PROPERTIES LABELS e2e TIMEOUT 120 ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)

# Games recorded in the window under Xvfb, replayed by the sim and the window.
add_test(NAME replay_e2e
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/e2e/replay_e2e.sh $<TARGET_FILE:wellenfloh> $<TARGET_FILE:wellenfloh-sim>
  WORKING_DIRECTORY ${WELLENFLOH_GAME_DIR})
set_tests_properties(replay_e2e PROPERTIES LABELS e2e TIMEOUT 240 ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
