#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machines/headless/headless_backend.h"
#include "pc/machine.h"

namespace wellenfloh::test {

// The program without its title: start-up, graphics, the whole game from its
// first level, text mode again. The level starts on a blank screen instead of
// the title's scenery.
void PlayWithoutTitle();

struct RunSettings {
  uint32_t HeapBytes = Machine::kDefaultHeapBytes;
  // Start play at once, without the title (PlayWithoutTitle).
  bool PlayOnly = false;
  // Stops the run at this virtual millisecond with exit code 124, silently.
  std::optional<int64_t> StopMs;
};

// The end of a run in the current directory, watched frame by frame.
struct WatchedRun {
  int Code = 0;
  std::string Console;
  uint32_t FreeHeap = 0;
  // The first rule GameWatch found broken; empty when there was none.
  std::string Failure;
  int64_t Frames = 0;
  int64_t EndMs = 0;
  bool Played = false;        // a frame of a level ended
  bool FoughtDragon = false;  // a frame of the fight ended
  int16_t HighestPart = 0;
};

constexpr int kStoppedExitCode = 124;

// A wellenfloh-sim key script ("MS:KEY ..."), which must be well formed.
HeadlessBackend::Options KeyScript(const std::string& script);

// Opens and closes the information box, starts, moves, shoots and ends
// level 1 early with Esc; the game then goes through the dragon and level 2
// (which the Esc ends too) to its end, exit code 0.
extern const char kShortGameScript[];

WatchedRun RunWatched(HeadlessBackend::Options options, const RunSettings& settings = {});

}  // namespace wellenfloh::test
