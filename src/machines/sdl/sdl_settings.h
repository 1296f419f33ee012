#pragma once

namespace wellenfloh {

// What the player may set about the window machine. The machine starts from
// these and keeps them up to date as the player changes them with its keys.
struct SdlSettings {
  bool Fullscreen = false;
  int WindowWidth = 0, WindowHeight = 0;  // 0 x 0: as large as the desktop allows
  int VolumePercent = 50;
  bool Muted = false;
  bool PauseOnFocusLoss = true;
};

}  // namespace wellenfloh
