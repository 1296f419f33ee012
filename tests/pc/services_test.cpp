/*
 * Checks the clock, keyboard, speaker, random and heap services on a simulated machine, where
 * results are exact to the tick, byte or microsecond. The TestMachine has to exist first, because
 * free functions such as ReadTickCount and Delay act on it without being passed it. Its time is
 * virtual and moves on when the code waits; the options set the starting clock and the keystrokes
 * to come.
 */
#include "pc/services.h"

#include <gtest/gtest.h>

#include "pc/heap.h"
#include "pc/keyboard.h"
#include "programs/sim_options.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::TestMachine;

HeadlessBackend::Options At(const char* clock) {
  HeadlessBackend::Options o;
  EXPECT_TRUE(ParseClock(clock, o.StartTimeOfDayMicros));
  return o;
}

TEST(TickCount, CountsBiosTicksSinceMidnightAndWraps) {
  {
    TestMachine t(At("00:00:00.00"));
    EXPECT_EQ(ReadTickCount(), 0);
    Delay(55);  // one tick is 54.925 ms
    EXPECT_EQ(ReadTickCount(), 1);
  }
  {
    TestMachine t(At("12:00:00.00"));
    EXPECT_EQ(ReadTickCount(), 786521);  // 43200 s * 1193182 / 65536
  }
  {
    TestMachine t(At("23:59:59.00"));
    int32_t last = ReadTickCount();
    // A count below the last one read means midnight has passed; `last` then holds the highest
    // tick of the day.
    while (ReadTickCount() >= last) {
      last = ReadTickCount();
      IdleUntilNextTick();
    }
    EXPECT_EQ(last, kTicksPerDay - 1);
    EXPECT_EQ(ReadTickCount(), 0);
  }
}

// The longest run the clock may read, started just before midnight, still
// counts exactly (UBSan would catch the multiplication overflowing).
TEST(TickCount, StaysExactUpToTheLongestRun) {
  TestMachine t(At("23:59:59.99"));
  t.backend.WaitUntil(kLongestRunMicros, [](Keystroke) {});
  // 23:59:59.99 is 86399990000 microseconds after midnight. The division by 65536 * 1000000 drops
  // the fraction before the wrap to one day.
  const int64_t sinceMidnight = 86399990000 + kLongestRunMicros;
  EXPECT_EQ(ReadTickCount(), sinceMidnight * 1193182 / 65536000000 % kTicksPerDay);
  const int32_t before = ReadTickCount();
  IdleUntilNextTick();
  EXPECT_EQ(ReadTickCount(), (before + 1) % kTicksPerDay);
}

TEST(TickCount, IdleUntilNextTickStopsAtTheBoundary) {
  TestMachine t;
  // A tick is about 54925.4 microseconds, not a whole number, so the rounding at the boundary
  // differs from round to round.
  for (int i = 0; i < 100; ++i) {
    const int32_t before = ReadTickCount();
    IdleUntilNextTick();
    EXPECT_EQ(ReadTickCount(), before + 1);
    // A microsecond earlier was still the old tick.
    const int64_t now = t.backend.NowMicros();
    const int64_t abs = t.backend.StartTimeOfDayMicros() + now - 1;
    EXPECT_EQ(abs * 1193182 / (65536LL * 1000000), before);
  }
}

TEST(Keyboard, ExtendedKeysGiveZeroThenTheirScanCode) {
  HeadlessBackend::Options o;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("0:Left 0:a 0:F1 0:Enter", o.Keys, error));
  TestMachine t(o);
  const uint8_t expected[] = {0, 'K', 'a', 0, 0x3B, 13};
  for (uint8_t c : expected) {
    // Holds between the two bytes of an extended key too: after the 0 its scan code is still
    // waiting.
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), c);
  }
  EXPECT_FALSE(KeyPressed());
}

TEST(Keyboard, AFullBufferDropsFurtherKeystrokes) {
  HeadlessBackend::Options o;
  for (int i = 0; i < 20; ++i) o.Keys.push_back({10, {static_cast<uint8_t>('a' + i), 0}});
  TestMachine t(o);
  // All twenty keystrokes come at 10 ms, before the first read, so nothing makes room in between:
  // 'a' to 'o' fit, 'p' to 't' are lost.
  Delay(20);
  EXPECT_EQ(t.machine.Keyboard.Count(), 15u);
  std::string got;
  while (KeyPressed()) got += static_cast<char>(ReadKey());
  EXPECT_EQ(got, "abcdefghijklmno");
}

TEST(Keyboard, ReadKeyWaitsForTheNextKeystroke) {
  HeadlessBackend::Options o;
  o.Keys.push_back({500, {'x', 0}});
  TestMachine t(o);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(t.backend.NowMicros(), 500000);
  // With the script used up a wait for a key ends the run.
  try {
    ReadKey();
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.Code, 124);
  }
}

TEST(Speaker, LogsChangesAndIgnoresTonesBelow19Hz) {
  TestMachine t;
  Sound(18);
  Sound(391);
  Sound(391);
  Delay(10);
  Sound(522);
  NoSound();
  NoSound();
  // Times are in milliseconds. Sound(18), the second 391 and the second NoSound leave no entry; 0
  // Hz is silence.
  const std::vector<std::pair<double, uint16_t>> expected = {{0, 391}, {10, 522}, {10, 0}};
  EXPECT_EQ(t.Speaker(), expected);
}

TEST(Random, ReseedingFromTheClockRepeatsTheDraws) {
  TestMachine t(At("10:11:12.13"));
  Randomize();
  EXPECT_EQ(t.machine.RandSeed, (10u << 24) | (11u << 16) | (12u << 8) | 13u);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(Random(142));
  // No time has passed on the virtual clock during the draws, so the seed is the same again.
  Randomize();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random(142), first[i]);
  for (int v : first) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 142);
  }
}

TEST(Heap, FirstFitWithExactSizesAndATotalFreeCount) {
  Heap heap(100);
  uint8_t* a = heap.TryAllocate(40);
  uint8_t* b = heap.TryAllocate(40);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(heap.FreeTotal(), 20u);
  EXPECT_TRUE(heap.Release(a, 40));
  EXPECT_EQ(heap.FreeTotal(), 60u);
  EXPECT_EQ(heap.TryAllocate(50), nullptr);  // 60 free, but in two pieces
  EXPECT_FALSE(heap.Release(b, 39));         // the size must be the one allocated
  EXPECT_FALSE(heap.Release(a, 40));         // and the block still handed out
  EXPECT_TRUE(heap.Release(b, 40));
  // Fits only if the pieces of 40, 40 and 20 have been joined into one again.
  EXPECT_NE(heap.TryAllocate(100), nullptr);
}

TEST(Heap, AnAllocationThatCannotBeMetIsRuntimeError203) {
  TestMachine t({}, 20000, false);
  Allocate(15000);
  try {
    Allocate(6000);
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.Code, 203);
  }
  // rfind from position 0 tests for a prefix; what follows "at" is not compared.
  EXPECT_EQ(t.console.rfind("Runtime error 203 at ", 0), 0u);
}

}  // namespace
}  // namespace wellenfloh
