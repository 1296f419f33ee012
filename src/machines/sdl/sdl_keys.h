#pragma once

#include <SDL.h>

#include <optional>

#include "pc/backend.h"

namespace wellenfloh {

// The desktop's keys as the keyboard BIOS buffered them. Keys that type no
// text have fixed keystrokes; printable characters come from the text input,
// so they follow the desktop's keyboard layout.
class SdlKeys {
 public:
  void KeyDown(const SDL_Keysym& key, const KeystrokeSink& keys);
  // Typed text: each character code page 437 has, as one keystroke.
  void Text(const char* utf8, const KeystrokeSink& keys);
  // A keypad key is a cursor key unless text of it follows: called before
  // every event but text, and when the events are all taken.
  void EndOfText(const KeystrokeSink& keys);

  static bool IsEnterKey(SDL_Scancode key);

 private:
  std::optional<Keystroke> keypadKey_;  // pressed, its text not yet seen
};

}  // namespace wellenfloh
