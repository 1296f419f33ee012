/*
 * Drives HandleInput and AdvanceShots on a simulated PC and checks the global GameState, the
 * pixels and the speaker. Type puts keys into the machine's queue; a HandleInput call reads at
 * most one, acts on it and then moves the shots in flight, so tests of shots already in flight
 * call AdvanceShots directly. A PlayMachine is built before GameState is written to, because the
 * tests rely on its starting values, such as a fish at (0, 50) and no shots. Shots and objects are
 * stored from index 1.
 */
#include "play/keyboard_shots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/keys.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "play/object_field.h"
#include "play/status_line.h"
#include "support/play_machine.h"

namespace wellenfloh {
namespace {

using test::PlayMachine;

constexpr uint8_t kWater = 9;
constexpr uint8_t kBand = 1;

void Type(PlayMachine& t, uint8_t character, uint8_t scanCode = 0) {
  t.machine.Keyboard.Push(Keystroke{character, scanCode});
}

// The state before one HandleInput call and the state wanted after it. WantLastKey is 0 where the
// key is used up, even without effect as for '+' at speed 30, and the key itself where it is kept.
struct KeyCase {
  const char* Name;
  uint8_t Key;
  int16_t X, Y, Speed, Ammo;  // before
  int16_t WantX, WantY, WantSpeed, WantAmmo, WantShots;
  uint8_t WantLastKey;
  bool WantStatusLine;
};

TEST(HandleInput, ActsOnOneKeyByTheTable) {
  // 'P', 'H', 'M' and 'K' have the same values as the scan codes of the cursor keys, so the
  // lower-case letters must not move the fish.
  const KeyCase cases[] = {
      {"down", 'P', 0, 50, 10, 0, 0, 70, 10, 0, 0, 0, false},
      {"down at the bottom", 'P', 0, 150, 10, 0, 0, 150, 10, 0, 0, 0, false},
      {"up", 'H', 0, 30, 10, 0, 0, 10, 10, 0, 0, 0, false},
      {"up at the top", 'H', 0, 10, 10, 0, 0, 10, 10, 0, 0, 0, false},
      {"right", 'M', 450, 50, 10, 0, 500, 50, 10, 0, 0, 0, false},
      {"right at the edge keeps the key", 'M', 500, 50, 10, 0, 500, 50, 10, 0, 0, 'M', false},
      {"left", 'K', 50, 50, 10, 0, 0, 50, 10, 0, 0, 0, false},
      {"left at the edge keeps the key", 'K', 0, 50, 10, 0, 0, 50, 10, 0, 0, 'K', false},
      {"lower-case p", 'p', 0, 50, 10, 0, 0, 50, 10, 0, 0, 'p', false},
      {"lower-case h", 'h', 0, 50, 10, 0, 0, 50, 10, 0, 0, 'h', false},
      {"lower-case m", 'm', 0, 50, 10, 0, 0, 50, 10, 0, 0, 'm', false},
      {"lower-case k", 'k', 50, 50, 10, 0, 50, 50, 10, 0, 0, 'k', false},
      {"faster", '+', 0, 50, 10, 0, 0, 50, 11, 0, 0, 0, true},
      {"faster at 30", '+', 0, 50, 30, 0, 0, 50, 30, 0, 0, 0, true},
      {"slower", '-', 0, 50, 10, 0, 0, 50, 9, 0, 0, 0, true},
      {"slower at 1", '-', 0, 50, 1, 0, 0, 50, 1, 0, 0, 0, true},
      {"fire", ' ', 0, 50, 10, 3, 0, 50, 10, 2, 1, 0, false},
      {"fire without ammunition", ' ', 0, 50, 10, 0, 0, 50, 10, 0, 0, 0, false},
      {"Esc stays", kKeyEsc, 0, 50, 10, 0, 0, 50, 10, 0, 0, kKeyEsc, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The fire row leaves one shot and the row after it wants none, so nothing may carry over from
    // row to row.
    PlayMachine t;
    GameState.PlayerX = c.X;
    GameState.PlayerY = c.Y;
    GameState.Speed = c.Speed;
    GameState.Ammo = c.Ammo;
    Type(t, c.Key);
    HandleInput();
    EXPECT_EQ(GameState.PlayerX, c.WantX);
    EXPECT_EQ(GameState.PlayerY, c.WantY);
    EXPECT_EQ(GameState.Speed, c.WantSpeed);
    EXPECT_EQ(GameState.Ammo, c.WantAmmo);
    EXPECT_EQ(GameState.ShotCount, c.WantShots);
    EXPECT_EQ(GameState.LastKey, c.WantLastKey);
    EXPECT_EQ(t.Pixel(0, 0), c.WantStatusLine ? kBand : kWater);
  }
}

TEST(HandleInput, ReadsOneCharacterPerCallAndKeepsTheLastOne) {
  PlayMachine t;
  Type(t, 'P');
  Type(t, 'P');
  HandleInput();
  EXPECT_EQ(GameState.PlayerY, 70);
  HandleInput();
  EXPECT_EQ(GameState.PlayerY, 90);

  Type(t, kKeyEsc);
  HandleInput();
  HandleInput();  // no key waiting: Esc is still the last key
  EXPECT_EQ(GameState.LastKey, kKeyEsc);
}

// A cursor key is read as character 0 first and as its scan code on the next read. The first call
// just stores the 0; the second sees scan::Down as 'P' and moves the fish.
TEST(HandleInput, ACursorKeyActsOnItsSecondCharacter) {
  PlayMachine t;
  Type(t, 0, scan::Down);
  HandleInput();
  EXPECT_EQ(GameState.LastKey, 0);
  EXPECT_EQ(GameState.PlayerY, 50);
  HandleInput();
  EXPECT_EQ(GameState.PlayerY, 70);

  Type(t, 0, scan::Right);
  HandleInput();
  HandleInput();
  EXPECT_EQ(GameState.PlayerX, 50);
}

struct Rect {
  int X1, Y1, X2, Y2;
};

struct MoveCase {
  const char* Name;
  uint8_t Key;
  int16_t X, Y;
  std::vector<Rect> Water, Fish;
};

// The fish picture is 104 x 48; each move paints a bar 101 pixels wide.
TEST(HandleInput, MovesPaintTheirExactBars) {
  // Moving down, the old picture covers rows 50 to 97 and the bar clears columns 0 to 100 of rows
  // 50 to 70, so columns 101 to 103 keep old fish pixels. Moving left leaves columns 151 to 153 in
  // the same way, while moving right covers that remainder with the new picture.
  const MoveCase cases[] = {
      // Drawn first, then the strip above with the new top row.
      {"down", 'P', 0, 50, {{0, 50, 100, 70}}, {{101, 50, 103, 70}, {0, 71, 103, 117}}},
      // Drawn first, then the strip below with the new bottom row.
      {"up", 'H', 0, 70, {{0, 97, 100, 117}}, {{0, 50, 103, 96}, {101, 97, 103, 117}}},
      // The old picture painted over first, then the fish at its new place.
      {"right", 'M', 0, 50, {{0, 50, 49, 97}}, {{50, 50, 153, 97}}},
      {"left", 'K', 50, 50, {{104, 50, 150, 97}}, {{0, 50, 103, 97}, {151, 50, 153, 97}}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PlayMachine t;
    GameState.PlayerX = c.X;
    GameState.PlayerY = c.Y;
    DrawPlayer();
    Type(t, c.Key);
    HandleInput();
    for (const Rect& r : c.Water) EXPECT_TRUE(t.AllPixels(r.X1, r.Y1, r.X2, r.Y2, kWater));
    for (const Rect& r : c.Fish) EXPECT_TRUE(t.AllPixels(r.X1, r.Y1, r.X2, r.Y2, t.Color(Spr01)));
  }
}

// The mouth lies 100 right of and 20 below the fish's corner, here (0, 50). After the step in the
// firing call, two more passes take the shot from 110 to 130.
TEST(Shots, LeaveTheMouthAndFlyTenPixelsPerCall) {
  PlayMachine t;
  GameState.Ammo = 3;
  Type(t, ' ');
  HandleInput();  // created at (100, 70) and moved once in the same call
  ASSERT_EQ(GameState.ShotCount, 1);
  EXPECT_EQ(GameState.Shots[1].X, 110);
  EXPECT_EQ(GameState.Shots[1].Y, 70);
  EXPECT_TRUE(t.AllPixels(110, 70, 149, 88, t.Color(Spr06)));
  AdvanceShots();
  AdvanceShots();
  EXPECT_EQ(GameState.Shots[1].X, 130);
  // The old place is not painted over.
  EXPECT_TRUE(t.AllPixels(110, 70, 129, 88, t.Color(Spr06)));
}

TEST(Shots, AShotFiredWithTenInFlightIsRefusedAndTheAmmunitionKept) {
  PlayMachine t;
  GameState.Ammo = 10;
  GameState.ShotCount = kMaxShots;
  // The shots stand at x 140 to 500, far enough from the right edge that none ends in this call. A
  // new shot would fly at y 70, so an overwritten slot would show up among the heights of 130.
  for (int16_t n = 1; n <= kMaxShots; ++n)
    GameState.Shots[n] = {static_cast<int16_t>(100 + 40 * n), 130};
  Type(t, ' ');
  HandleInput();
  EXPECT_EQ(GameState.ShotCount, kMaxShots);
  EXPECT_EQ(GameState.Ammo, 10);
  EXPECT_EQ(GameState.LastKey, 0);
  for (int16_t n = 1; n <= kMaxShots; ++n) EXPECT_EQ(GameState.Shots[n].Y, 130);
}

TEST(Shots, EndAtX600) {
  PlayMachine t;
  GameState.ShotCount = 1;
  // A step from 590 to 600 is still drawn. A shot that already stands at 600 is erased and removed
  // by the next pass instead of moving.
  GameState.Shots[1] = {590, 70};
  AdvanceShots();
  EXPECT_EQ(GameState.Shots[1].X, 600);
  EXPECT_TRUE(t.AllPixels(600, 70, 639, 88, t.Color(Spr06)));
  AdvanceShots();
  EXPECT_EQ(GameState.ShotCount, 0);
  EXPECT_TRUE(t.AllPixels(595, 70, 639, 90, kWater));

  // Fired at the right edge: gone in the same call, never drawn, the shot spent.
  GameState.PlayerX = 500;
  GameState.Ammo = 1;
  Type(t, ' ');
  HandleInput();
  EXPECT_EQ(GameState.ShotCount, 0);
  EXPECT_EQ(GameState.Ammo, 0);
  EXPECT_TRUE(t.AllPixels(600, 70, 639, 88, kWater));
}

struct DragonCase {
  const char* Name;
  int16_t PlayerX, PlayerY, BossY;
  int HitOnCall;  // 0: never
};

TEST(Shots, CountOnReachingTheDragon) {
  // From x 300 the shot starts at 400 and is at 410 after the first call, not yet a hit; from 350
  // it starts at 450 and hits at once. From 500 it starts at 600, where shots end, yet the hit
  // must still count. From y 10 it flies at y 30, equal to BossY, and misses; from y 30 it flies
  // at 50 and hits.
  const DragonCase cases[] = {
      {"from x 350 at once", 350, 30, 30, 1},
      {"from x 500 at once", 500, 30, 30, 1},
      {"from x 300 in the next call", 300, 30, 30, 2},
      {"from x 300 lower down in the next call", 300, 150, 30, 2},
      {"from the top row never", 350, 10, 30, 0},
      {"no dragon before the fight", 350, 50, 500, 0},
      {"none after it", 350, 50, 1000, 0},
  };
  for (const DragonCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PlayMachine t;
    GameState.BossX = 400;
    GameState.BossY = c.BossY;
    GameState.PlayerX = c.PlayerX;
    GameState.PlayerY = c.PlayerY;
    GameState.Ammo = 1;
    Type(t, ' ');
    int hitOnCall = 0;
    // Thirty calls outlast a miss: a shot from x 450 passes 600 after about 16, so ShotCount is 0
    // at the end with or without a hit.
    for (int call = 1; call <= 30 && hitOnCall == 0; ++call) {
      const int64_t before = t.backend.NowMicros();
      HandleInput();
      if (GameState.BossHits == 0) continue;
      hitOnCall = call;
      EXPECT_EQ(t.backend.SpeakerLog().back().Hz, 50);  // left on for the tune to end
      EXPECT_EQ(t.backend.NowMicros() - before, 100000);
    }
    EXPECT_EQ(hitOnCall, c.HitOnCall);
    EXPECT_EQ(GameState.BossHits, c.HitOnCall == 0 ? 0 : 1);
    EXPECT_EQ(GameState.ShotCount, 0);
    EXPECT_EQ(GameState.Lives, 3);
  }
}

TEST(Shots, PassOverEverythingButTheShootableKinds) {
  // The shot moves from 290 exactly onto the object's corner at 300, so the kind alone decides.
  // With a kind that cannot be shot, both object and shot must remain.
  for (const char kind : std::string("CEOQRW123NS")) {
    SCOPED_TRACE(std::string(1, kind));
    PlayMachine t;
    const bool shootable = std::string("CEOQRW").find(kind) != std::string::npos;
    GameState.ObjectCount = 1;
    GameState.Objects[1] = {static_cast<uint8_t>(kind), 300, 100};
    GameState.ShotCount = 1;
    GameState.Shots[1] = {290, 100};
    AdvanceShots();
    EXPECT_EQ(GameState.ObjectCount, shootable ? 0 : 1);
    EXPECT_EQ(GameState.ShotCount, shootable ? 0 : 1);
  }
}

TEST(Shots, DestroyWithinTheHitWindow) {
  struct WindowCase {
    int16_t DX, DY;  // of the moved shot from the object's corner
    bool Hit;
  };
  const WindowCase cases[] = {
      {0, 0, true},  {-10, 0, true}, {10, 0, true},  {-11, 0, false}, {11, 0, false},
      {0, 40, true}, {10, 40, true}, {0, -1, false}, {0, 41, false},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.DX << "," << c.DY);
    PlayMachine t;
    GameState.ObjectCount = 1;
    GameState.Objects[1] = {'Q', 300, 100};
    GameState.ShotCount = 1;
    // The start is 10 short because the shot moves before it is tested: DX -11 starts at 279 and
    // is tested at 289, 11 left of the object.
    GameState.Shots[1] = {static_cast<int16_t>(290 + c.DX), static_cast<int16_t>(100 + c.DY)};
    AdvanceShots();
    EXPECT_EQ(GameState.ObjectCount, c.Hit ? 0 : 1);
    EXPECT_EQ(GameState.ShotCount, c.Hit ? 0 : 1);
  }
}

TEST(Shots, AHitErasesTheObjectAndRedrawsTheFishWithoutPoints) {
  PlayMachine t;
  // The fish reaches to (303, 137) and so overlaps the upper left of the erase box. Without a
  // redraw after the erase, that corner would be left as water.
  GameState.PlayerX = 200;
  GameState.PlayerY = 90;
  GameState.ObjectCount = 2;
  GameState.Objects[1] = {'1', 0, 102};
  GameState.Objects[2] = {'Q', 280, 110};
  DrawObject(280, 110, 'Q');
  GameState.ShotCount = 1;
  GameState.Shots[1] = {270, 130};
  AdvanceShots();
  EXPECT_EQ(GameState.ObjectCount, 1);
  EXPECT_EQ(GameState.Objects[1].Kind, '1');
  EXPECT_EQ(GameState.ShotCount, 0);
  EXPECT_EQ(GameState.Score, 0);
  EXPECT_EQ(t.backend.SpeakerLog().back().Hz, 20);  // left on for the tune to end
  // The erase box (280, 110) to (350, 160), with the fish drawn over it again.
  EXPECT_TRUE(t.AllPixels(304, 110, 350, 160, kWater));
  EXPECT_TRUE(t.AllPixels(280, 138, 303, 160, kWater));
  EXPECT_TRUE(t.AllPixels(280, 110, 303, 137, t.Color(Spr01)));
}

TEST(Shots, DestroyOnlyTheFirstShootableObjectInTableOrder) {
  PlayMachine t;
  GameState.ObjectCount = 3;
  // The shot arrives at (300, 100). 'S' cannot be shot; 'R' is 5 off in each direction, inside the
  // window, and comes before 'C', which matches exactly but survives and moves to slot 2.
  GameState.Objects[1] = {'S', 300, 100};
  GameState.Objects[2] = {'R', 305, 95};
  GameState.Objects[3] = {'C', 300, 100};
  GameState.ShotCount = 1;
  GameState.Shots[1] = {290, 100};
  AdvanceShots();
  ASSERT_EQ(GameState.ObjectCount, 2);
  EXPECT_EQ(GameState.Objects[1].Kind, 'S');
  EXPECT_EQ(GameState.Objects[2].Kind, 'C');
  EXPECT_EQ(GameState.ShotCount, 0);
}

TEST(Shots, ARemovalLetsTheLaterShotsMoveInTheSamePass) {
  PlayMachine t;
  GameState.ShotCount = 3;
  // This shot is removed and the later ones move down a slot. The one now in slot 1 must be
  // handled before the index goes on, or it would stay at 100.
  GameState.Shots[1] = {600, 70};
  GameState.Shots[2] = {100, 70};
  GameState.Shots[3] = {200, 70};
  AdvanceShots();
  ASSERT_EQ(GameState.ShotCount, 2);
  EXPECT_EQ(GameState.Shots[1].X, 110);
  EXPECT_EQ(GameState.Shots[2].X, 210);
}

}  // namespace
}  // namespace wellenfloh
