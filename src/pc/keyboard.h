#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "pc/backend.h"

namespace wellenfloh {

// The keyboard BIOS's type-ahead buffer: fifteen keystrokes; a keystroke typed
// into a full buffer is lost.
class KeyboardBuffer {
 public:
  static constexpr size_t kCapacity = 15;

  void Push(Keystroke key);
  bool HasCharacter() const { return pendingScan_ != 0 || !keys_.empty(); }
  // The next character: an extended key gives 0 now and its scan code on the
  // next call. Only valid when HasCharacter().
  uint8_t TakeCharacter();
  size_t Count() const { return keys_.size(); }

 private:
  std::deque<Keystroke> keys_;
  uint8_t pendingScan_ = 0;
};

// Scan codes of the keys the game and the runners name.
namespace scan {
constexpr uint8_t Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C, Space = 0x39;
constexpr uint8_t F1 = 0x3B;  // F1 to F10 follow one by one
constexpr uint8_t Home = 0x47, Up = 0x48, PageUp = 0x49, Left = 0x4B, Right = 0x4D;
constexpr uint8_t End = 0x4F, Down = 0x50, PageDown = 0x51, Insert = 0x52, Delete = 0x53;
}  // namespace scan

}  // namespace wellenfloh
