#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "machines/shared/pausable_time.h"

namespace wellenfloh {

// The BIOS clock on a desktop: the monotonic clock since the program
// started, less the time the machine stood paused, the local time of day at
// its start, and precise sleeps. It also takes SIGINT, SIGTERM and SIGHUP,
// which only note that the program is to end.
class SdlClock {
 public:
  // startTimeOfDay, if given, stands in for the local time of day at start.
  explicit SdlClock(std::optional<int64_t> startTimeOfDay = std::nullopt);

  // The machine's time: stands still while it is paused.
  int64_t NowMicros() const { return time_.Now(RealMicros()); }
  // The desktop's time since the start, paused or not.
  int64_t RealMicros() const;
  void Pause() { time_.Pause(RealMicros()); }
  void Resume() { time_.Resume(RealMicros()); }
  bool Paused() const { return time_.Paused(); }
  int64_t StartTimeOfDayMicros() const { return startTimeOfDay_; }
  // Whether SIGINT, SIGTERM or SIGHUP has come, or the window was destroyed
  // from outside.
  static bool EndRequested();

  // Sleeps until micros, for at most a little while so that a signal is seen
  // soon; with a window, a wait for its events takes the long stretches and
  // ends early when one arrives.
  void SleepUntil(int64_t micros, bool windowOpen) const;

 private:
  std::chrono::steady_clock::time_point start_;
  int64_t startTimeOfDay_;
  PausableTime time_;
};

}  // namespace wellenfloh
