#pragma once

#include <cstdint>
#include <optional>

#include "pc/backend.h"

namespace wellenfloh {

// The PC keyboard's own key repeat: a key held down types again after half a
// second, then about 10.9 times a second, whatever the desktop's repeat is
// set to. As on the PC only the key pressed last repeats, and letting go of
// it ends the repeat even if an earlier key is still down. A repeat types
// the last keystroke the key typed, so a letter repeats its character and a
// cursor key its scan code.
//
// A repeat is typed only into an empty keyboard buffer: the game reads a
// cursor key a frame, fewer than the keyboard repeats, and a PC's buffer
// filled with repeats that moved the fish on for a second after the key was
// let go of. Waiting for the game, a held key moves the fish as fast as it
// can move, and a released key stops it within the frame. What is in the
// buffer stays there.
//
// Keys are told apart by an id the machine chooses (a scan code, a gamepad
// button); times are the machine's clock, so a pause stops the repeat. The
// machine hands on what the program says of its buffer (KeysWaiting) and
// types its keys through Typing, so the repeat knows when the buffer is empty.
class Typematic {
 public:
  static constexpr int64_t kDelayMicros = 500000;
  static constexpr int64_t kPeriodMicros = 91743;  // 10.9 a second

  // Key id went down at micros; what it types follows through Typed.
  void Press(uint32_t id, int64_t micros);
  // The key pressed last typed stroke.
  void Typed(Keystroke stroke);
  void Release(uint32_t id);
  // Every key up: the machine stopped listening (paused, lost the keys).
  void ReleaseAll();

  // Whether the program has keystrokes in its buffer that it has not read.
  void KeysWaiting(bool waiting) { keysWaiting_ = waiting; }
  // keys, with what they type noted as the held key's and as in the buffer.
  KeystrokeSink Typing(const KeystrokeSink& keys);
  // Whether a repeat is to come: a key that types is held, the buffer empty.
  bool RepeatComing() const { return !keysWaiting_ && NextRepeatMicros(); }
  // Types the repeat due by micros into keys, if the buffer is empty.
  void TypeRepeat(int64_t micros, const KeystrokeSink& keys);
  // micros, or the time of the next repeat if one is to come sooner.
  int64_t WakeBy(int64_t micros) const;

  // The repeat due by micros, for an empty buffer: one at most. Repeats
  // the buffer had no room for are not made up later, but for one period.
  std::optional<Keystroke> TakeRepeat(int64_t micros);
  // When the next repeat is due, if a key is held that types.
  std::optional<int64_t> NextRepeatMicros() const;

 private:
  bool held_ = false;
  uint32_t id_ = 0;
  std::optional<Keystroke> stroke_;
  int64_t next_ = 0;
  bool keysWaiting_ = false;
};

}  // namespace wellenfloh
