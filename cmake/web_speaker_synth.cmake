# The speaker's synthesizer for the page's audio thread, speaker-synth.wasm:
# the synthesizer's C++ as a WebAssembly module of its own, with no
# JavaScript of emscripten's around it (Debian's emscripten has no mode for
# audio worklets). The page fetches its bytes and posts them to the worklet,
# speaker-worklet.js, which instantiates the module there; its one import is
# the exit an abort would take. No exceptions and no type information: it
# throws none, and every byte is loaded on the page's first visit.
add_executable(wellenfloh-speaker-synth
  ${CMAKE_SOURCE_DIR}/src/machines/web/speaker_worklet.cpp
  ${CMAKE_SOURCE_DIR}/src/machines/shared/speaker_synth.cpp)
target_include_directories(wellenfloh-speaker-synth PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(wellenfloh-speaker-synth PRIVATE -fno-exceptions -fno-rtti)
# A 16 KB stack and 256 KB of memory in all: the synthesizer holds a block
# and the changes of one.
target_link_options(wellenfloh-speaker-synth PRIVATE
  -fno-exceptions
  -sDISABLE_EXCEPTION_CATCHING=1
  -sSTANDALONE_WASM
  --no-entry
  -sMALLOC=emmalloc
  -sTOTAL_STACK=16384
  -sINITIAL_MEMORY=262144
)
set_target_properties(wellenfloh-speaker-synth PROPERTIES
  OUTPUT_NAME speaker-synth SUFFIX .wasm RUNTIME_OUTPUT_DIRECTORY ${WELLENFLOH_WEB_DIR})
