/*
 * Turns the page's millisecond clock into whole microseconds since this clock was constructed, and
 * back for sleeping.
 */
#include "machines/web/web_clock.h"

#include <cmath>

#include "machines/web/web_doorway.h"

namespace wellenfloh {
WebClock::WebClock()
    : startMs_(PageMachineMs()), startTimeOfDay_(std::llround(PageTimeOfDayMs() * 1000)) {}

int64_t WebClock::RealMicros() const {
  return static_cast<int64_t>(std::floor((PageMachineMs() - startMs_) * 1000));
}

void WebClock::SleepUntilReal(int64_t real) const {
  // A real of 1500 means startMs_ + 1.5.
  PageSleepUntil(startMs_ + static_cast<double>(real) / 1000);
}

}  // namespace wellenfloh
