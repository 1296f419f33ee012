#pragma once

#include <string>
#include <vector>

namespace wellenfloh {

// The command line of wellenfloh, the real machine. The game reads none of
// it: these are the machine's own options.
struct WellenflohOptions {
  std::string Record;  // record the game into this file
  std::string Replay;  // replay this recording instead of playing
  int Speed = 1;       // how many times as fast a replay runs
};

inline constexpr int kFastestReplay = 100;

// Parses argv; on a malformed argument returns false with a message in error.
bool ParseWellenflohOptions(const std::vector<std::string>& args, WellenflohOptions& options,
                            std::string& error);

}  // namespace wellenfloh
