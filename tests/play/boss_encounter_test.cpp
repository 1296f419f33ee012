#include "play/boss_encounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/boss_shots.h"
#include "core/game_state.h"
#include "core/keys.h"
#include "pc/graphics.h"
#include "play/status_line.h"
#include "support/frame_hook.h"
#include "support/play_machine.h"

namespace wellenfloh {
namespace {

using test::PlayMachine;

constexpr uint8_t kWater = 9;
constexpr uint8_t kBand = 1;

void StartFight() {
  GameState.BossX = 400;
  GameState.BossY = 30;
}

TEST(AimBossShot, HalvesUntilTheStepIsBelowTwenty) {
  struct AimCase {
    int16_t X, Y, Addend, DY;
  };
  const AimCase cases[] = {
      {0, 50, 3, 3},  {0, 150, 3, 5}, {200, 90, 3, 4}, {350, 150, 3, 48},
      {0, 10, 3, -1}, {0, 30, 3, 0},  {200, 90, 2, 3}, {380, 60, 3, 3},
  };
  PlayMachine t;
  StartFight();
  for (const AimCase& c : cases) {
    EXPECT_EQ(AimBossShot(c.X, c.Y, c.Addend), c.DY) << c.X << "," << c.Y;
  }
}

TEST(AdvanceBossShots, AVolleyLeavesEveryFifteenthFrame) {
  PlayMachine t;
  StartFight();
  GameState.PlayerX = 500;  // out of every projectile's way
  GameState.PlayerY = 50;
  BossShotTable boss{};
  AdvanceBossShots(boss, 14);
  EXPECT_EQ(boss.BossShotCount, 0);
  AdvanceBossShots(boss, 15);  // created at (380, 60) and moved at once
  ASSERT_EQ(boss.BossShotCount, 1);
  EXPECT_EQ(boss.BossShots[1].X, 360);
  EXPECT_EQ(boss.BossShots[1].Y, 60 + boss.BossShots[1].DY);
  EXPECT_TRUE(t.AllPixels(360, boss.BossShots[1].Y, 415, boss.BossShots[1].Y + 18, t.Color(Spr10)));
  for (int16_t frame = 16; frame <= 29; ++frame) AdvanceBossShots(boss, frame);
  EXPECT_EQ(boss.BossShotCount, 1);
  AdvanceBossShots(boss, 30);
  EXPECT_EQ(boss.BossShotCount, 2);
}

TEST(AdvanceBossShots, ASecondProjectileAimsAtTheFirstPlayerShot) {
  PlayMachine t;
  StartFight();
  GameState.PlayerX = 500;
  GameState.PlayerY = 150;
  GameState.ShotCount = 2;
  GameState.Shots[1] = {200, 90};
  GameState.Shots[2] = {0, 190};
  BossShotTable boss{};
  AdvanceBossShots(boss, 15);
  ASSERT_EQ(boss.BossShotCount, 2);
  EXPECT_EQ(boss.BossShots[1].DY, AimBossShot(500, 150, 3));
  EXPECT_EQ(boss.BossShots[2].DY, 3);
  EXPECT_EQ(boss.BossShots[1].X, boss.BossShots[2].X);
}

TEST(AdvanceBossShots, NoVolleyWithNineInFlight) {
  for (int16_t flying : {8, 9}) {
    PlayMachine t;
    StartFight();
    GameState.PlayerX = 500;
    GameState.PlayerY = 150;
    GameState.ShotCount = 1;
    GameState.Shots[1] = {0, 190};
    BossShotTable boss{};
    for (int16_t n = 1; n <= flying; ++n) boss.BossShots[n] = {300, 100, 0};
    boss.BossShotCount = flying;
    AdvanceBossShots(boss, 15);
    EXPECT_EQ(boss.BossShotCount, flying == 8 ? 10 : 9);
  }
}

TEST(AdvanceBossShots, AProjectileLeavesAtTheEdgesOfItsFlight) {
  struct LeaveCase {
    int16_t X, Y;  // after the move
    bool Leaves;
  };
  const LeaveCase cases[] = {
      {19, 100, true},  {20, 100, false}, {300, 19, true},
      {300, 20, false}, {300, 191, true}, {300, 190, false},
  };
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    PlayMachine t;
    StartFight();
    GameState.PlayerX = 500;
    GameState.PlayerY = 150;
    BossShotTable boss{};
    boss.BossShots[1] = {static_cast<int16_t>(c.X + 20), c.Y, 0};
    boss.BossShotCount = 1;
    AdvanceBossShots(boss, 2);
    EXPECT_EQ(boss.BossShotCount, c.Leaves ? 0 : 1);
    // The old place is always painted over; the new one when it leaves.
    EXPECT_TRUE(t.AllPixels(c.X + 56, c.Y, c.X + 60, std::min(c.Y + 20, 199), kWater));
    EXPECT_EQ(t.Pixel(c.X, std::min<int>(c.Y, 199)), c.Leaves ? kWater : t.Color(Spr10));
  }
}

TEST(AdvanceBossShots, AProjectileStrikesTheFishWithinItsReach) {
  struct StrikeCase {
    int16_t X, Y;  // after the move; the fish stands at (200, 90)
    bool Strikes;
  };
  const StrikeCase cases[] = {
      {191, 85, true},   {289, 129, true}, {190, 85, false},
      {290, 129, false}, {191, 84, false}, {289, 130, false},
  };
  for (const StrikeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    PlayMachine t;
    StartFight();
    GameState.PlayerX = 200;
    GameState.PlayerY = 90;
    BossShotTable boss{};
    boss.BossShots[1] = {static_cast<int16_t>(c.X + 20), c.Y, 0};
    boss.BossShotCount = 1;
    const int64_t before = t.backend.NowMicros();
    AdvanceBossShots(boss, 2);
    EXPECT_EQ(boss.BossShotCount, c.Strikes ? 0 : 1);
    EXPECT_EQ(GameState.Lives, c.Strikes ? 2 : 3);
    EXPECT_EQ(t.backend.NowMicros() - before, c.Strikes ? 1500000 : 0);
  }
}

TEST(AdvanceBossShots, AStrikeShowsTheHitPictureSweepsAndRedrawsTheFish) {
  PlayMachine t;
  StartFight();
  GameState.PlayerX = 200;
  GameState.PlayerY = 90;
  GameState.Lives = 1;
  BossShotTable boss{};
  boss.BossShots[1] = {211, 85, 0};  // strikes at (191, 85)
  boss.BossShotCount = 1;
  bool sawHitPicture = false;
  t.backend.At(t.backend.NowMicros() / 1000 + 700, [&] {
    sawHitPicture = t.Pixel(200, 94) == t.Color(Spr09) && t.Pixel(295, 134) == t.Color(Spr09) &&
                    t.Pixel(200, 93) != t.Color(Spr09);
  });
  AdvanceBossShots(boss, 2);
  EXPECT_TRUE(sawHitPicture);

  std::vector<uint16_t> tones;
  for (const auto& change : t.backend.SpeakerLog()) tones.push_back(change.Hz);
  std::vector<uint16_t> sweeps;
  for (int sweep = 0; sweep < 3; ++sweep) {
    for (uint16_t hz = 500; hz >= 50; hz -= 50) sweeps.push_back(hz);
  }
  sweeps.push_back(0);
  ASSERT_GE(tones.size(), sweeps.size());
  EXPECT_EQ(std::vector<uint16_t>(tones.end() - static_cast<long>(sweeps.size()), tones.end()),
            sweeps);

  // Even the last fish is drawn again, and the status line shows 0.
  EXPECT_EQ(GameState.Lives, 0);
  EXPECT_EQ(t.Pixel(0, 0), kBand);
  EXPECT_TRUE(t.AllPixels(200, 90, 303, 137, t.Color(Spr01)));
  EXPECT_TRUE(t.AllPixels(191, 85, 199, 105, kWater));  // the projectile wiped out
}

TEST(AdvanceBossShots, TwoProjectilesAtOnePlaceCostTwoFish) {
  PlayMachine t;
  StartFight();
  GameState.PlayerX = 200;
  GameState.PlayerY = 90;
  BossShotTable boss{};
  boss.BossShots[1] = {240, 100, 0};
  boss.BossShots[2] = {240, 100, 0};
  boss.BossShotCount = 2;
  AdvanceBossShots(boss, 2);
  EXPECT_EQ(boss.BossShotCount, 0);
  EXPECT_EQ(GameState.Lives, 1);
}

TEST(AdvanceBossShots, AProjectileKnocksOutThePlayerShotsItMeets) {
  PlayMachine t;
  StartFight();
  GameState.PlayerX = 500;
  GameState.PlayerY = 150;
  GameState.ShotCount = 5;
  GameState.Shots[1] = {281, 100};  // 19 across: out
  GameState.Shots[2] = {320, 100};  // 20 across: stays
  GameState.Shots[3] = {300, 119};  // 19 down: out
  GameState.Shots[4] = {300, 81};   // 19 up: out
  GameState.Shots[5] = {300, 120};  // 20 down: stays
  BossShotTable boss{};
  boss.BossShots[1] = {320, 100, 0};  // moves to (300, 100)
  boss.BossShotCount = 1;
  AdvanceBossShots(boss, 2);
  ASSERT_EQ(GameState.ShotCount, 2);
  EXPECT_EQ(GameState.Shots[1].X, 320);
  EXPECT_EQ(GameState.Shots[2].Y, 120);
  // It flies on, wiped out by the bar until the next frame draws it.
  EXPECT_EQ(boss.BossShotCount, 1);
  EXPECT_TRUE(t.AllPixels(300, 100, 350, 120, kWater));

  // Meeting nothing, it stays drawn.
  AdvanceBossShots(boss, 3);
  EXPECT_EQ(GameState.ShotCount, 2);
  EXPECT_EQ(t.Pixel(280, 100), t.Color(Spr10));
}

// The encounter as it runs frame by frame, seen at the end of each frame.
struct Frame {
  std::string Loop;
  int16_t Number;
  GameStateRecord State;
  int16_t BossShotCount;
  uint16_t SpeakerHz;
  bool DragonTopAt;  // the dragon's top row where the rise has taken it
};

struct Encounter {
  std::vector<Frame> Frames;
  int Count(const std::string& loop) const {
    int n = 0;
    for (const Frame& f : Frames) n += f.Loop == loop;
    return n;
  }
  const Frame& Find(const std::string& loop, int16_t number) const {
    for (const Frame& f : Frames) {
      if (f.Loop == loop && f.Number == number) return f;
    }
    throw std::runtime_error("no frame " + loop + " " + std::to_string(number));
  }
};

// Runs BossFight; act is told of every frame's end and may type keys or
// change the play record.
Encounter RunBossFight(PlayMachine& t, BossShotTable& boss,
                       const std::function<void(const char*, int16_t)>& act = {}) {
  Encounter e;
  test::FrameHook hook([&](const char* loop, int16_t frame) {
    const std::string name = loop;
    bool top = false;
    if (name == "rise") {
      const int y = 200 - 2 * frame;
      top = t.Pixel(500, y) == t.Color(SprDrache) && t.Pixel(500, y - 1) != t.Color(SprDrache);
    }
    e.Frames.push_back({name, frame, GameState, boss.BossShotCount, t.machine.SpeakerHz, top});
    if (act) act(loop, frame);
    // A fight that does not end by itself is ended by Esc.
    if (name == "fight" && frame == 200) t.machine.Keyboard.Push({kKeyEsc, 1});
  });
  BossFight(boss);
  return e;
}

TEST(BossFight, DrainsRisesAndFightsUntilEsc) {
  PlayMachine t;
  GameState.ObjectCount = 2;
  GameState.Objects[1] = {'2', 100, 170};
  GameState.Objects[2] = {'3', 300, 158};
  GameState.Ammo = 3;
  BossShotTable boss{};
  boss.BossShotCount = 4;  // left from nothing: the fight starts its own
  const Encounter e = RunBossFight(t, boss, [&](const char* loop, int16_t frame) {
    if (std::string(loop) == "drain" && frame == 1) t.machine.Keyboard.Push({kKeyEsc, 1});
  });

  // Draining: no arrivals, until the reef is empty.
  const int drain = e.Count("drain");
  ASSERT_GE(drain, 2);
  int16_t before = 2;
  for (int16_t n = 1; n <= drain; ++n) {
    const int16_t count = e.Find("drain", n).State.ObjectCount;
    EXPECT_LE(count, before);
    EXPECT_EQ(count == 0, n == drain);
    before = count;
  }
  // Rising: 80 frames, 2 pixels a frame, from 198 up to 40; Esc changes
  // neither phase.
  ASSERT_EQ(e.Count("rise"), 80);
  for (int16_t j = 1; j <= 80; ++j) EXPECT_TRUE(e.Find("rise", j).DragonTopAt) << j;
  EXPECT_EQ(e.Find("rise", 80).State.BossY, 500);

  // The fight: set up, then ended by the Esc still in LastKey.
  ASSERT_EQ(e.Count("fight"), 1);
  const Frame& fight = e.Find("fight", 1);
  EXPECT_EQ(fight.State.BossX, 400);
  EXPECT_EQ(fight.State.BossY, 30);
  EXPECT_EQ(fight.State.BossHits, 0);
  EXPECT_EQ(fight.State.Ammo, 10);
  EXPECT_EQ(fight.BossShotCount, 0);

  // A fish is left: the dragon is wiped out, and out of reach.
  EXPECT_TRUE(t.AllPixels(400, 30, 639, 199, kWater));
  EXPECT_EQ(GameState.BossX, 1000);
  EXPECT_EQ(GameState.BossY, 1000);
}

TEST(BossFight, FiveHitsWin) {
  PlayMachine t;
  GameState.PlayerX = 350;  // in the second row, clear of the dragon's body
  GameState.PlayerY = 30;
  DrawPlayer();
  BossShotTable boss{};
  const Encounter e = RunBossFight(t, boss, [&](const char* loop, int16_t frame) {
    if (std::string(loop) != "fight" || frame != 1) return;
    for (int i = 0; i < 5; ++i) t.machine.Keyboard.Push({' ', 0x39});
  });
  ASSERT_EQ(e.Count("fight"), 6);
  for (int16_t n = 2; n <= 6; ++n) {
    EXPECT_EQ(e.Find("fight", n).State.BossHits, n - 1);
    EXPECT_NE(e.Find("fight", n).SpeakerHz, 50);  // the tune ended the hit's tone
  }
  EXPECT_EQ(GameState.Ammo, 5);
  EXPECT_EQ(GameState.Lives, 3);
  // The dragon is gone, and the part of the fish that stood in its place.
  EXPECT_TRUE(t.AllPixels(400, 30, 639, 199, kWater));
  EXPECT_TRUE(t.AllPixels(350, 30, 399, 77, t.Color(Spr01)));
  EXPECT_EQ(GameState.BossY, 1000);
}

// Two shots reaching the dragon in one call take four hits to six; the fight
// still ends.
TEST(BossFight, TwoHitsAtOnceBeyondFiveStillWin) {
  PlayMachine t;
  BossShotTable boss{};
  const Encounter e = RunBossFight(t, boss, [&](const char* loop, int16_t frame) {
    if (std::string(loop) != "fight" || frame != 1) return;
    GameState.BossHits = 4;
    GameState.ShotCount = 2;
    GameState.Shots[1] = {420, 60};
    GameState.Shots[2] = {430, 100};
  });
  EXPECT_EQ(e.Count("fight"), 2);
  EXPECT_EQ(GameState.BossHits, 6);
  EXPECT_TRUE(t.AllPixels(400, 30, 639, 199, kWater));
}

TEST(BossFight, ProjectilesFirstFlyInTheFourteenthFightFrame) {
  PlayMachine t;
  GameState.PlayerX = 500;  // in the top row: the projectiles climb away
  GameState.PlayerY = 10;
  BossShotTable boss{};
  const Encounter e = RunBossFight(t, boss, [&](const char* loop, int16_t frame) {
    if (std::string(loop) == "fight" && frame == 29) t.machine.Keyboard.Push({kKeyEsc, 1});
  });
  ASSERT_EQ(e.Count("fight"), 30);
  EXPECT_EQ(e.Find("fight", 13).BossShotCount, 0);
  EXPECT_EQ(e.Find("fight", 14).BossShotCount, 1);
  EXPECT_EQ(e.Find("fight", 29).BossShotCount, 1);  // the second volley, the first one gone
  EXPECT_EQ(GameState.Lives, 3);
}

TEST(BossFight, TheLastFishLostEndsTheFightAndLeavesTheDragon) {
  PlayMachine t;
  GameState.PlayerX = 350;  // touching the dragon's body in every call
  GameState.PlayerY = 50;
  BossShotTable boss{};
  const Encounter e = RunBossFight(t, boss);
  EXPECT_EQ(e.Count("fight"), 3);
  EXPECT_EQ(GameState.Lives, 0);
  EXPECT_EQ(t.Pixel(600, 100), t.Color(SprDrache));
  EXPECT_EQ(GameState.BossX, 1000);
  EXPECT_EQ(GameState.BossY, 1000);
}

}  // namespace
}  // namespace wellenfloh
