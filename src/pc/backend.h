#pragma once

#include <cstdint>
#include <functional>

namespace wellenfloh {

struct Screen;

// A keystroke as the keyboard BIOS buffered it: the character and the scan
// code. Extended keys (cursor keys, function keys) have character 0.
struct Keystroke {
  uint8_t Char = 0;
  uint8_t Scan = 0;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

using KeystrokeSink = std::function<void(Keystroke)>;

// The longest a run's clock may read, from the program's start: 30 days, far
// beyond any game, and far below where the PC's tick count, worked out from
// the time of day, would overflow (about 89 days). Recordings and the sim's
// times are refused past it.
inline constexpr int64_t kLongestRunMicros = 30LL * 86400 * 1000000;

// The one seam between the PC services and the machine underneath. The
// sim's headless machine implements it in virtual time; the window and the
// page through the player machine (machines/shared/player_machine.h) on
// their platforms; recording and replay wrap any of them.
class Backend {
 public:
  virtual ~Backend() = default;

  virtual bool OpenDisplay() = 0;
  virtual void CloseDisplay() = 0;

  // Microseconds since the program started; never goes back.
  virtual int64_t NowMicros() = 0;
  // Local time of day at program start, in microseconds since midnight.
  virtual int64_t StartTimeOfDayMicros() = 0;

  // Waits until NowMicros() >= micros. Keystrokes arriving meanwhile are
  // handed to keys in the order typed.
  virtual void WaitUntil(int64_t micros, const KeystrokeSink& keys) = 0;
  // Waits until at least one keystroke has been handed to keys.
  virtual void WaitForKeystroke(const KeystrokeSink& keys) = 0;
  // Hands over the keystrokes that have arrived, without waiting.
  virtual void PollKeystrokes(const KeystrokeSink& keys) = 0;

  // Whether keystrokes wait in the keyboard buffer, unread: told before every
  // wait and poll. A machine that repeats held keys types a repeat only into
  // an empty buffer, so that the program never runs behind a held key.
  virtual void KeysWaiting(bool waiting) { (void)waiting; }

  // The speaker from now on sounds hz, or is silent for 0.
  virtual void SetSpeaker(uint16_t hz) = 0;

  // Shows the visual page. Called whenever the program waits or polls.
  virtual void Present(const Screen& screen) = 0;
};

}  // namespace wellenfloh
