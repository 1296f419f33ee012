#pragma once

#include <SDL.h>

#include "machines/shared/machine_controls.h"
#include "machines/shared/pc_keys.h"

namespace wellenfloh {

// The PC key that an SDL key stands for.
PcKey PcKeyOf(SDL_Scancode key);

bool IsEnterKey(SDL_Scancode key);
// Shift, Ctrl, Alt, the logo keys and the locks: they change other keys and
// type nothing of their own.
bool IsModifierKey(SDL_Scancode key);
// The press as the machine's own keys are told apart.
KeyPress KeyPressOf(const SDL_Keysym& key);

}  // namespace wellenfloh
