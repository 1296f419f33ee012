#include "machines/shared/typematic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/keyboard.h"

namespace wellenfloh {
namespace {

constexpr Keystroke kLeft{0, scan::Left};
constexpr Keystroke kUp{0, scan::Up};
constexpr Keystroke kLetterA{'a', 0};

// What happens to the keys at a time of the machine's clock, in ms.
struct Step {
  int Ms;
  enum { Press, Type, Release, ReleaseAll } What;
  uint32_t Id = 0;
  Keystroke Stroke{};
};

struct Repeat {
  int64_t Micros;
  Keystroke Stroke;
};

// Plays steps against a machine that looks for repeats every millisecond,
// up to endMs.
std::vector<Repeat> Play(const std::vector<Step>& steps, int endMs) {
  Typematic typematic;
  std::vector<Repeat> repeats;
  size_t next = 0;
  for (int ms = 0; ms <= endMs; ++ms) {
    for (; next < steps.size() && steps[next].Ms <= ms; ++next) {
      const Step& s = steps[next];
      switch (s.What) {
        case Step::Press:
          typematic.Press(s.Id, int64_t{s.Ms} * 1000);
          break;
        case Step::Type:
          typematic.Typed(s.Stroke);
          break;
        case Step::Release:
          typematic.Release(s.Id);
          break;
        case Step::ReleaseAll:
          typematic.ReleaseAll();
          break;
      }
    }
    const int64_t now = int64_t{ms} * 1000;
    if (auto k = typematic.TakeRepeat(now)) repeats.push_back({now, *k});
  }
  return repeats;
}

TEST(Typematic, AKeyHeldForTwoSecondsRepeatsFromHalfASecondAtAPcsRate) {
  const auto repeats =
      Play({{0, Step::Press, 1}, {0, Step::Type, 0, kLeft}, {2000, Step::Release, 1}}, 2400);
  ASSERT_EQ(repeats.size(), 17u);  // the first at 500 ms, then 16 more by 2 s
  EXPECT_EQ(repeats.front().Micros, 500000);
  for (size_t i = 1; i < repeats.size(); ++i) {
    EXPECT_NEAR(repeats[i].Micros - repeats[i - 1].Micros, 91743, 1000) << i;
    EXPECT_EQ(repeats[i].Stroke, kLeft);
  }
  EXPECT_LE(repeats.back().Micros, 2000000);  // nothing after the release
}

TEST(Typematic, OnlyTheKeyPressedLastRepeats) {
  struct Case {
    const char* Name;
    std::vector<Step> Steps;
    std::vector<int> RepeatMs;  // first repeats, to the end
    Keystroke Stroke;
  };
  const Case cases[] = {
      {"released before the delay: no repeat",
       {{0, Step::Press, 1}, {0, Step::Type, 0, kLeft}, {450, Step::Release, 1}},
       {},
       kLeft},
      {"a letter repeats its character",
       {{0, Step::Press, 7}, {0, Step::Type, 0, kLetterA}, {700, Step::Release, 7}},
       {500, 592, 684},
       kLetterA},
      {"a second key takes over, with its own delay",
       {{0, Step::Press, 1},
        {0, Step::Type, 0, kLeft},
        {300, Step::Press, 2},
        {300, Step::Type, 0, kUp},
        {1000, Step::Release, 2}},
       {800, 892, 984},
       kUp},
      {"letting go of the first key leaves the second repeating",
       {{0, Step::Press, 1},
        {0, Step::Type, 0, kLeft},
        {100, Step::Press, 2},
        {100, Step::Type, 0, kUp},
        {200, Step::Release, 1},
        {700, Step::Release, 2}},
       {600, 692},
       kUp},
      {"letting go of the second key stops all, the first still down",
       {{0, Step::Press, 1},
        {0, Step::Type, 0, kLeft},
        {100, Step::Press, 2},
        {100, Step::Type, 0, kUp},
        {200, Step::Release, 2},
        {2000, Step::Release, 1}},
       {},
       kUp},
      {"a key that types nothing (Shift) ends the repeat and repeats nothing",
       {{0, Step::Press, 1},
        {0, Step::Type, 0, kLeft},
        {550, Step::Press, 9},
        {2000, Step::Release, 9}},
       {500},
       kLeft},
      {"text typed while no key is down does not repeat",
       {{0, Step::Press, 1}, {100, Step::Release, 1}, {150, Step::Type, 0, kLetterA}},
       {},
       kLetterA},
      {"the machine letting go of every key",
       {{0, Step::Press, 1}, {0, Step::Type, 0, kLeft}, {600, Step::ReleaseAll}},
       {500, 592},
       kLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto repeats = Play(c.Steps, 2500);
    std::vector<int> ms;
    for (const Repeat& r : repeats) {
      ms.push_back(static_cast<int>(r.Micros / 1000));
      EXPECT_EQ(r.Stroke, c.Stroke);
    }
    EXPECT_EQ(ms, c.RepeatMs);
  }
}

// A game that reads a keystroke only every frame (165 ms) gets a repeat
// whenever its buffer is empty, on the typematic's beat: a repeat that
// fell due while the buffer was full comes at once, the ones missed before
// it never do. Let go of, the key leaves at most the one keystroke behind.
TEST(Typematic, RepeatsWaitForAnEmptyBuffer) {
  Typematic typematic;
  typematic.Press(1, 0);
  typematic.Typed(kLeft);
  bool waiting = true;  // the press itself
  std::vector<int> typedMs;
  for (int ms = 1; ms <= 2000; ++ms) {
    if (ms % 165 == 0) waiting = false;  // the game read its key
    if (waiting) continue;
    if (auto k = typematic.TakeRepeat(int64_t{ms} * 1000)) {
      typedMs.push_back(ms);
      waiting = true;
    }
  }
  typematic.Release(1);
  EXPECT_EQ(typedMs, (std::vector<int>{500, 660, 825, 990, 1155, 1320, 1485, 1650, 1815, 1980}));
  EXPECT_EQ(typematic.TakeRepeat(3000000), std::nullopt);

  // A machine stopped for seconds makes up one repeat, then keeps its beat.
  typematic.Press(2, 0);
  typematic.Typed(kUp);
  EXPECT_EQ(typematic.NextRepeatMicros(), 500000);
  EXPECT_EQ(typematic.TakeRepeat(5000000), kUp);
  EXPECT_EQ(typematic.TakeRepeat(5000000), std::nullopt);
  EXPECT_EQ(typematic.NextRepeatMicros(), 5000000 + Typematic::kPeriodMicros);
}

// The machine's side of the same rule: what it types goes through Typing,
// the program's word on its buffer through KeysWaiting; a repeat neither
// comes nor wakes the machine while the buffer holds a keystroke.
TEST(Typematic, TheMachineTypesRepeatsOnlyIntoAnEmptyBuffer) {
  Typematic typematic;
  std::vector<Keystroke> buffer;
  const KeystrokeSink toBuffer = [&buffer](Keystroke k) { buffer.push_back(k); };
  typematic.Press(1, 0);
  typematic.Typing(toBuffer)(kLetterA);
  EXPECT_FALSE(typematic.RepeatComing());  // the press is still unread
  EXPECT_EQ(typematic.WakeBy(900000), 900000);
  typematic.TypeRepeat(600000, toBuffer);
  EXPECT_EQ(buffer.size(), 1u);

  typematic.KeysWaiting(false);  // the program read it
  EXPECT_TRUE(typematic.RepeatComing());
  EXPECT_EQ(typematic.WakeBy(900000), 500000);
  EXPECT_EQ(typematic.WakeBy(400000), 400000);
  typematic.TypeRepeat(600000, toBuffer);
  typematic.TypeRepeat(700000, toBuffer);  // the repeat fills the buffer again
  EXPECT_EQ(buffer, (std::vector<Keystroke>{kLetterA, kLetterA}));
  EXPECT_FALSE(typematic.RepeatComing());

  typematic.KeysWaiting(false);
  typematic.Release(1);
  EXPECT_FALSE(typematic.RepeatComing());
  EXPECT_EQ(typematic.WakeBy(900000), 900000);
}

}  // namespace
}  // namespace wellenfloh
