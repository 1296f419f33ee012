#include "machines/sdl/sdl_clock.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <thread>

#include "machines/sdl/sdl_system.h"

namespace wellenfloh {
namespace {

volatile std::sig_atomic_t endRequested = 0;

void RequestEnd(int) { endRequested = 1; }

// How long a sleep may last before it looks for a signal again.
constexpr int64_t kLongestSleepMicros = 50000;
// Below this the wait for the window's events is too coarse to end a wait on
// time; the rest is slept precisely, but for its very end: a sleep ends some
// tens of microseconds late, so the last stretch is spun.
constexpr int64_t kPreciseSleepMicros = 2000;
constexpr int64_t kSpinMicros = 100;

int64_t LocalTimeOfDayMicros(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const int64_t fraction = std::chrono::duration_cast<std::chrono::microseconds>(
                               now - std::chrono::system_clock::from_time_t(seconds))
                               .count();
  const int64_t second = std::min(local.tm_sec, 59);  // a leap second counts as the one before
  return ((int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + second) * 1000000 + fraction;
}

}  // namespace

SdlClock::SdlClock(std::optional<int64_t> startTimeOfDay)
    : start_(std::chrono::steady_clock::now()),
      startTimeOfDay_(
          startTimeOfDay.value_or(LocalTimeOfDayMicros(std::chrono::system_clock::now()))) {
  // The program's own handlers only note the request; the next wait acts on it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  TakeEndRequests(RequestEnd);
  WakeOnTime();
}

int64_t SdlClock::RealMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

bool SdlClock::EndRequested() { return endRequested != 0 || WindowGone(); }

void SdlClock::SleepUntil(int64_t micros, bool windowOpen) const {
  const int64_t now = NowMicros();
  const int64_t left = std::min(micros - now, kLongestSleepMicros);
  if (left <= 0) return;
  if (left <= kSpinMicros) {
    while (NowMicros() < micros) {
    }
    return;
  }
  if (windowOpen && left > kPreciseSleepMicros) {
    // Returns early when the window has an event: keys land in the buffer as
    // they are typed.
    SDL_WaitEventTimeout(nullptr, static_cast<int>((left - kPreciseSleepMicros / 2) / 1000));
    return;
  }
  std::this_thread::sleep_until(start_ +
                                std::chrono::microseconds(time_.RealAt(now + left) - kSpinMicros));
}

}  // namespace wellenfloh
