#pragma once

#include <cstdint>
#include <string>

namespace wellenfloh::test {

// One game of the soak, made from its seed alone: a start time of day and
// a wellenfloh-sim key script. The title part gets through the menu to the
// game (now and then by way of the information box, rarely to "Ende"), with
// harmless noise; the play part is random: steering and shooting, "+" and
// "-", letters, digits, umlauts, function and editing keys, Enter, Esc (in
// most games once or twice at a chosen time, which leads on to the dragon),
// quiet spells, and floods of 100 keys a second that overflow the keyboard
// buffer.
struct SoakGame {
  std::string Clock;   // HH:MM:SS.cc, for --clock
  std::string Script;  // for --keys
  bool ChoosesEnde = false;
};

SoakGame MakeSoakGame(uint64_t seed);

}  // namespace wellenfloh::test
