#pragma once

#include <cstdint>

namespace wellenfloh {

// A machine's time that stands still while the machine is paused: the real
// time it runs on, less the time it stood. The program sees only this time,
// so a pause costs it nothing; what it waits for comes as much later as the
// pause lasted.
class PausableTime {
 public:
  // The machine's time at real time real.
  int64_t Now(int64_t real) const { return Paused() ? pausedAt_ : real - pausedFor_; }
  // The real time at which the machine's time reaches micros, if it runs on.
  int64_t RealAt(int64_t micros) const { return micros + pausedFor_; }
  void Pause(int64_t real) {
    if (!Paused()) pausedAt_ = Now(real);
  }
  void Resume(int64_t real) {
    if (!Paused()) return;
    pausedFor_ = real - pausedAt_;
    pausedAt_ = -1;
  }
  bool Paused() const { return pausedAt_ >= 0; }

 private:
  int64_t pausedFor_ = 0;  // in all, before the pause that lasts, if one does
  int64_t pausedAt_ = -1;  // machine time at which it stands, while paused
};

}  // namespace wellenfloh
