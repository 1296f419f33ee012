# The real machine (SDL2 window, speaker and keyboard) and the wellenfloh binary.
