/*
 * Queues keystrokes in typing order and hands them out as characters.
 */
#include "pc/keyboard.h"

namespace wellenfloh {

void KeyboardBuffer::Push(Keystroke key) {
  if (keys_.size() < kCapacity) keys_.push_back(key);
}

uint8_t KeyboardBuffer::TakeCharacter() {
  if (pendingScan_ != 0) {
    const uint8_t scan = pendingScan_;
    pendingScan_ = 0;
    return scan;
  }
  const Keystroke key = keys_.front();
  keys_.pop_front();
  // Cursor up gives 0 now and 0x48 next, before any later key.
  if (key.Char == 0) pendingScan_ = key.Scan;
  return key.Char;
}

}  // namespace wellenfloh
