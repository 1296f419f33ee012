/*
 * Checks on the virtual clock how long a paced frame lasts, counted in timer ticks from the stamp
 * StartFrame takes, and when WaitFrameEnd does not wait. Each test builds its own machine, so
 * clock and tick count start afresh. Delay plays the part of a frame's work.
 */
#include "timing/frame_pacing.h"

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "pc/services.h"
#include "programs/sim_options.h"
#include "support/frame_hook.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::TestMachine;

// 65536 counts of the 1193182 Hz timer, about 54.925 ms, so three ticks last about 164.8 ms.
constexpr double kTickMs = 65536.0 * 1000 / 1193182;

TEST(FramePacing, AShortFrameLastsThreeTicks) {
  TestMachine t;
  StartFrame();
  WaitFrameEnd(3);  // the first frame may be short: its stamp falls inside a tick
  for (int i = 0; i < 10; ++i) {
    // The frame before ended on a tick, so this one gets three full ticks, its 20 ms of work
    // included.
    const int64_t start = t.backend.NowMicros();
    const int32_t stamp = ReadTickCount();
    StartFrame();
    Delay(20);
    WaitFrameEnd(3);
    EXPECT_EQ(ReadTickCount(), stamp + 3);
    EXPECT_NEAR((t.backend.NowMicros() - start) / 1000.0, 3 * kTickMs, 0.01);
  }
}

TEST(FramePacing, AnOverrunFrameIsNotWaitedOn) {
  TestMachine t;
  StartFrame();
  // 220 ms is just over four ticks (219.7 ms), so three have passed wherever in a tick the stamp
  // fell.
  Delay(4 * 55);
  const int64_t before = t.backend.NowMicros();
  WaitFrameEnd(3);
  EXPECT_EQ(t.backend.NowMicros(), before);
}

TEST(FramePacing, ZeroOrNegativeTicksReturnAtOnce) {
  TestMachine t;
  for (int32_t ticks : {0, -1, -1000}) {
    StartFrame();
    const int64_t before = t.backend.NowMicros();
    WaitFrameEnd(ticks);
    EXPECT_EQ(t.backend.NowMicros(), before);
  }
}

TEST(FramePacing, MidnightEndsTheFrame) {
  HeadlessBackend::Options o;
  ASSERT_TRUE(ParseClock("23:59:59.80", o.StartTimeOfDayMicros));
  TestMachine t(o);
  while (ReadTickCount() != kTicksPerDay - 1) IdleUntilNextTick();
  // Stamped with the day's last count; a wait for stamp + 3 alone would never end, as the count
  // restarts at 0.
  StartFrame();
  WaitFrameEnd(3);
  EXPECT_EQ(ReadTickCount(), 0);  // ended on the restarted count, one tick later
  StartFrame();
  EXPECT_EQ(GameState.FrameStamp, 0);
  WaitFrameEnd(3);
  EXPECT_EQ(ReadTickCount(), 3);
}

TEST(FramePacing, ReportsEveryFrameOfANamedLoop) {
  TestMachine t;
  std::vector<std::pair<std::string, int>> seen;
  test::FrameHook hook([&](const char* loop, int16_t frame) { seen.emplace_back(loop, frame); });
  BeginLoop("menu");
  for (int i = 0; i < 2; ++i) {
    StartFrame();
    WaitFrameEnd(3);
  }
  BeginLoop("level");
  StartFrame();
  WaitFrameEnd(3);
  const std::vector<std::pair<std::string, int>> expected = {
      {"menu", 1}, {"menu", 2}, {"level", 1}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace wellenfloh
