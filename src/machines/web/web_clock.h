#pragma once

#include <cstdint>

#include "machines/shared/pausable_time.h"

namespace wellenfloh {

// The BIOS clock in a browser tab: the page's high-resolution clock since
// the program started, less the time the machine stood paused, and the
// local time of day at its start. The page stops its clock while the tab is
// hidden, so a throttled background tab loses the game nothing: it resumes
// where it was.
class WebClock {
 public:
  WebClock();

  // The machine's time: stands still while it is paused.
  int64_t NowMicros() const { return time_.Now(RealMicros()); }
  // The page's time since the start, paused or not (but for hidden spells).
  int64_t RealMicros() const;
  void Pause() { time_.Pause(RealMicros()); }
  void Resume() { time_.Resume(RealMicros()); }
  bool Paused() const { return time_.Paused(); }
  int64_t StartTimeOfDayMicros() const { return startTimeOfDay_; }
  // The page's time at which the machine's time reaches micros, if it runs on.
  int64_t RealAt(int64_t micros) const { return time_.RealAt(micros); }

  // Lends the page the program's thread until real on the page's time, or
  // until the page has news for the program (a key, a new size, a click).
  void SleepUntilReal(int64_t real) const;

 private:
  double startMs_;
  int64_t startTimeOfDay_;
  PausableTime time_;
};

}  // namespace wellenfloh
