#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "machines/shared/pc_keys.h"

namespace wellenfloh {

// A gamepad's control going down or up, as the keyboard key it stands for:
// a key that types no text, or Key Other and the text it types.
struct PadPress {
  uint32_t Control;  // tells every pad's controls apart, and from the keyboard's scan codes
  bool Down;
  bool Button;  // a button or the d-pad, not the stick
  PcKey Key;
  const char* Text;
};

using PadSink = std::function<void(const PadPress&)>;

// The gamepads, through SDL's game-controller API, plugged in before or
// while the game runs, with every machine's mapping (kPadKeys).
class SdlGamepads {
 public:
  SdlGamepads() = default;
  ~SdlGamepads();
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  // Pads already plugged in arrive as added events.
  void Open();
  void Close();
  // Takes the game-controller events (false for any other): pads plugged in
  // or out, and their controls, handed to presses. A pad pulled out lets go
  // of what was held on it.
  bool HandleEvent(const SDL_Event& event, const PadSink& presses);

 private:
  struct Pad {
    SDL_GameController* Controller;
    SDL_JoystickID Id;
    uint32_t Held;  // a bit for each control down
  };
  Pad* Find(SDL_JoystickID id);
  void Change(Pad& pad, int control, bool down, const PadSink& presses);
  void Stick(Pad& pad, int negative, int positive, int16_t value, const PadSink& presses);

  bool open_ = false;
  std::vector<Pad> pads_;
};

}  // namespace wellenfloh
