#pragma once

#include <cstdint>

namespace wellenfloh {

// The BIOS clock in a browser tab: the page's high-resolution clock since
// the program started, and the local time of day at its start. The page
// stops the clock while the tab is hidden, so a throttled background tab
// loses the game nothing: it resumes where it was.
class WebClock {
 public:
  WebClock();

  int64_t NowMicros() const;
  int64_t StartTimeOfDayMicros() const { return startTimeOfDay_; }

  // Lends the page the program's thread until micros on this clock, or
  // until the page has news for the program (a key, a new size, a click).
  void SleepUntil(int64_t micros) const;

 private:
  double startMs_;
  int64_t startTimeOfDay_;
};

}  // namespace wellenfloh
