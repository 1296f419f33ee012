#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machines/desktop/settings.h"
#include "machines/recording/replay_backend.h"
#include "programs/option_table.h"

namespace wellenfloh {

// The command line of wellenfloh, the real machine. The game reads none of
// it: these are the machine's own options, and they hold for one run; the
// settings the player changes while playing are remembered instead.
struct WellenflohOptions {
  std::optional<bool> Fullscreen;
  std::optional<std::pair<int, int>> Window;
  bool Mute = false;
  std::optional<bool> PauseOnFocusLoss;
  bool Version = false;
  bool Help = false;
  std::string Record;  // record the game into this file
  std::string Replay;  // replay this recording instead of playing
  int Speed = 1;       // how many times as fast a replay runs
  bool SpeedGiven = false;
  bool Best = false;   // print the best runs kept, and nothing else
  int ReplayBest = 0;  // replay the best run kept in this place, from 1
};

inline constexpr int kFastestReplay = ReplayBackend::kFastest;

// Parses argv; on a malformed argument returns false with a message in error.
bool ParseWellenflohOptions(const std::vector<std::string>& args, WellenflohOptions& options,
                            std::string& error);

// The remembered settings with the options of this run over them.
WindowSettings WithOptions(WindowSettings settings, const WellenflohOptions& options);

// What --help prints.
std::string WellenflohHelp();

}  // namespace wellenfloh
