// The machine's clock as the game finds it: it restarts at midnight while
// the game plays.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/services.h"
#include "play/collisions.h"
#include "play/keyboard_shots.h"
#include "programs/sim_options.h"
#include "reliability/child_run.h"
#include "reliability/game_watch.h"
#include "reliability/headless_runs.h"
#include "startup/startup.h"
#include "support/frame_hook.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

const std::string kBanner =
    "\nKNOPFWERKE Software & CO.\n(C) 1991 Knopfwerke. Alle Rechte vorbehalten.\n\n";

constexpr double kTickMs = 65536.0 * 1000 / 1193182;

int64_t ClockMicros(const std::string& text) {
  int64_t micros = 0;
  EXPECT_TRUE(ParseClock(text, micros)) << text;
  return micros;
}

// A game started just before midnight, so that the clock restarts in the
// menu, in the start animation or in the middle of level 1. Its frames
// keep their pace across the restart: the one frame that spans it may end
// early, every other frame lasts its three ticks or, with an effect, longer,
// but never a day, and the game goes on to its end.
TEST(Environment, TheClockRestartsAtMidnightDuringTheGame) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const std::pair<const char*, const char*> cases[] = {
      {"23:59:59.90", "menu"}, {"23:59:50.00", "start-dots"}, {"23:59:20.00", "level"}};
  for (const auto& [start, loopAtMidnight] : cases) {
    SCOPED_TRACE(std::string("start at ") + start);
    HeadlessBackend::Options options = test::KeyScript("1000:Enter 70000:Space 90000:Up");
    options.StartTimeOfDayMicros = ClockMicros(start);
    HeadlessBackend backend(std::move(options));
    auto machine = std::make_unique<Machine>(backend);
    machine->Console = [](std::string_view) {};
    std::vector<int64_t> frameEnds;
    std::string midnightLoop;
    {
      test::GameWatch watch(*machine);
      test::FrameHook hook([&](const char* loop, int16_t) {
        const int64_t now = backend.NowMicros();
        if (!frameEnds.empty() && midnightLoop.empty() &&
            (backend.StartTimeOfDayMicros() + now) / 86400000000LL > 0) {
          midnightLoop = loop;
        }
        frameEnds.push_back(now);
      });
      EXPECT_EQ(RunProgram(*machine), 0);
      EXPECT_EQ(watch.Failure(), "");
      EXPECT_TRUE(watch.Reached("pause"));
    }
    EXPECT_EQ(midnightLoop, loopAtMidnight);
    int shortFrames = 0;
    for (size_t i = 1; i < frameEnds.size(); ++i) {
      const double ms = (frameEnds[i] - frameEnds[i - 1]) / 1000.0;
      if (ms < 2 * kTickMs) ++shortFrames;
      EXPECT_LT(ms, 10000) << "frame " << i;
    }
    EXPECT_LE(shortFrames, 1);
  }
}

}  // namespace
}  // namespace wellenfloh
