// The bare clock: the window's clock sleeping to the game's frame deadlines
// (three BIOS ticks apart) with the call the game sleeps with, and nothing
// else to do. Beside the game's frames this tells what the scheduler alone
// costs a frame.
//
//   wellenfloh-wake-probe SECONDS
//
// Prints how late its wakes came, in milliseconds: the median, the 99th
// percentile and the longest.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "machines/sdl/sdl_clock.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  // A frame: three ticks of the BIOS clock, 65536 / 1193182 s each.
  constexpr double kFrameMicros = 3 * 65536 * 1e6 / 1193182;
  const wellenfloh::SdlClock clock;
  std::vector<double> late;
  const int64_t start = clock.NowMicros();
  for (int n = 1; n * kFrameMicros < seconds * 1e6; ++n) {
    const int64_t due = start + static_cast<int64_t>(n * kFrameMicros);
    while (clock.NowMicros() < due) clock.SleepUntil(due, false);
    late.push_back((clock.NowMicros() - due) / 1000.0);
  }
  if (late.empty()) return 1;
  std::sort(late.begin(), late.end());
  const auto at = [&](double p) { return late[static_cast<size_t>(p * (late.size() - 1) + 0.5)]; };
  std::printf("%zu waits, late by median %.2f ms, 99th percentile %.2f ms, longest %.2f ms\n",
              late.size(), at(0.5), at(0.99), late.back());
  return 0;
}
