#pragma once

#include <cstdint>
#include <string>

namespace wellenfloh {

// What a replay proves of a run: the play record as the last frame that
// replayed as recorded left it, never what a file claims.
struct ProvenRun {
  int16_t Score = 0;
  int16_t Lives = 0;
  // 1 or 2 once a game is under way, 0 before.
  int16_t Level = 0;
  bool DragonBeaten = false;
  int64_t Frames = 0;
  // Virtual milliseconds from the program's start to the run's end.
  int64_t GameMs = 0;
  // How the run ended: "game_over", "both_levels", "ende" (chosen in the
  // menu), "closed" (the machine ended it, a window closed), "failed" (a
  // start-up check or the machine failed), "stopped" (at the time the
  // replay was given), "cut_short" (the recording ends before the run did),
  // "departed" (the replay left the recording).
  std::string Ended;
  // The recording file's SHA-256.
  std::string Checksum;
};

}  // namespace wellenfloh
