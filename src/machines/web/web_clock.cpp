#include "machines/web/web_clock.h"

#include <emscripten.h>

#include <cmath>

namespace wellenfloh {
namespace {

// The page's machine time in milliseconds: performance.now() without the
// spells the tab was hidden.
// clang-format off
EM_JS(double, wf_machine_ms, (), { return wfPage.machineMs(); });
// clang-format on

// clang-format off
EM_JS(double, wf_local_time_of_day_ms, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 +
         now.getMilliseconds();
});
// clang-format on

// Unwinds the program (Asyncify) until the page wakes it.
// clang-format off
EM_JS(void, wf_sleep_until, (double machineMs), {
  Asyncify.handleSleep(function(wakeUp) { wfPage.sleepUntil(machineMs, wakeUp); });
});
// clang-format on

}  // namespace

WebClock::WebClock()
    : startMs_(wf_machine_ms()), startTimeOfDay_(std::llround(wf_local_time_of_day_ms() * 1000)) {}

int64_t WebClock::RealMicros() const {
  return static_cast<int64_t>(std::floor((wf_machine_ms() - startMs_) * 1000));
}

void WebClock::SleepUntilReal(int64_t real) const {
  wf_sleep_until(startMs_ + static_cast<double>(real) / 1000);
}

}  // namespace wellenfloh
