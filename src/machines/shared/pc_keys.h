#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/backend.h"

namespace wellenfloh {

// The keys of a PC keyboard that type no text, by what they are. Every
// machine names its own keys by these; what each gives the keyboard BIOS is
// written once, here.
enum class PcKey : uint8_t {
  Other,  // a key that types text, or none the PC had
  Enter,
  Esc,
  Backspace,
  Tab,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  // The numeric keypad: digits when it types them, cursor keys otherwise.
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadPeriod,
};

// What a key that types no text gives the keyboard BIOS; nothing for a
// keypad key (it depends on Num Lock) or a key that types text.
std::optional<Keystroke> ControlKeystroke(PcKey key);

// Turns key presses and typed text into keystrokes as the keyboard BIOS
// buffered them. Printable characters come from the text a machine reports,
// so they follow the desktop's keyboard layout; a keypad key is a cursor key
// (Num Lock off) unless text of it follows.
class PcKeyboard {
 public:
  void KeyDown(PcKey key, const KeystrokeSink& keys);
  // Typed text: each character code page 437 has, as one keystroke.
  void Text(std::string_view utf8, const KeystrokeSink& keys);
  // Called before every event but text, and when the events are all taken:
  // a keypad key whose text did not follow was a cursor key.
  void EndOfText(const KeystrokeSink& keys);

 private:
  std::optional<Keystroke> keypadKey_;  // pressed, its text not yet seen
};

}  // namespace wellenfloh
