#pragma once

#include <cstddef>
#include <cstdint>

#include "machines/shared/pc_keys.h"

namespace wellenfloh {

// A gamepad's controls the machine listens to, as every platform's pads
// have them: the d-pad, the left stick's four directions, and the buttons
// A, Start, Back and the shoulders.
enum class PadControl : uint8_t {
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  StickUp,
  StickDown,
  StickLeft,
  StickRight,
  A,
  Start,
  Back,
  RightShoulder,
  LeftShoulder,
};
constexpr size_t kPadControlCount = static_cast<size_t>(PadControl::LeftShoulder) + 1;

// The keyboard key a control stands for: a key that types no text, or Key
// Other and the text it types.
struct PadKey {
  PadControl Control;
  PcKey Key;
  const char* Text;
};

// The gamepad mapping of every machine with a player: the d-pad and the
// left stick are the cursor keys, A is Space, Start is Enter, Back is Esc,
// the right and left shoulder buttons are plus and minus.
extern const PadKey kPadKeys[];
extern const size_t kPadKeyCount;

// The stick counts as pushed beyond this share of its way, and as back once
// it is within the smaller one, so that it does not flicker at the edge.
constexpr double kStickPushed = 0.5, kStickBack = 0.25;

}  // namespace wellenfloh
