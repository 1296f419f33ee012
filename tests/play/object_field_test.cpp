/*
 * Checks how the play field's objects are drawn, erased, spawned, steered and removed, against a
 * table of expected values per kind. The pictures are plain sprites of one colour, so an expected
 * page can be built with Fill and compared whole. The objects stand in GameState from index 1,
 * oldest first, and spawning appends while removal closes the gap. Spawning draws from a generator
 * seeded by the clock, so the tests let virtual time pass until the wanted roll comes up.
 */
#include "play/object_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/sprite_table.h"
#include "pc/graphics.h"
#include "pc/services.h"
#include "play/status_line.h"
#include "support/play_machine.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::PlainSpriteColor;
using test::TempDir;
using test::TestMachine;

constexpr int16_t kRandomY = -1;

// The kinds as the game describes them: picture, start height (kRandomY for
// 9 + random(142)), strip right of the picture, erase box.
struct Kind {
  uint8_t Kind;
  SpriteId Picture;
  int16_t StartY;
  int StripLeft, StripTop, StripBottom;
  // Distances to the far corner, which is painted too: the 70 by 50 box of 'Q' covers 71 x 51
  // pixels.
  int EraseWidth, EraseHeight;
};
// The order counts, because roll r spawns entry r - 1. Level 1 rolls 0 to 7 and reaches the first
// seven entries, up to '3'; level 2 rolls 0 to 11 and reaches all eleven.
constexpr Kind kKinds[] = {
    {'Q', Spr02, kRandomY, 50, 0, 48, 70, 50}, {'O', Spr03, kRandomY, 112, 20, 48, 150, 52},
    {'R', Spr04, kRandomY, 90, 0, 18, 90, 50}, {'S', Spr06, 182, 32, 0, 17, 100, 20},
    {'1', Spr05, 102, 63, 0, 100, 80, 102},    {'2', Spr07, 170, 55, 0, 29, 70, 50},
    {'3', Spr08, 158, 80, 0, 25, 90, 50},      {'C', Spr11, kRandomY, 48, 0, 50, 50, 30},
    {'E', Spr12, kRandomY, 80, 0, 20, 80, 40}, {'W', Spr13, kRandomY, 48, 0, 50, 50, 50},
    {'N', Spr14, 9, 85, 0, 50, 85, 50},
};

void Fill(Screen::Page& page, int x1, int y1, int x2, int y2, uint8_t color) {
  for (int y = std::max(y1, 0); y <= std::min(y2, 199); ++y) {
    for (int x = std::max(x1, 0); x <= std::min(x2, 639); ++x) page[y][x] = color;
  }
}

int PictureWidth(SpriteId id) { return ImageWidth(SpriteTable[id].Bytes); }
int PictureHeight(SpriteId id) { return ImageHeight(SpriteTable[id].Bytes); }

// Lets virtual time pass a hundredth of a second at a time until the
// generator, re-seeded from the clock, gives roll out of rolls; returns the
// draw that follows it.
int16_t WaitForRoll(int16_t rolls, int16_t roll) {
  for (int tries = 0; tries < 100000; ++tries) {
    // The same clock reading gives the same seed, so a roll found here comes up again when
    // SpawnObject reseeds. Time moves on after a miss but not after a match, which leaves the
    // clock at the reading that worked.
    Randomize();
    // The roll uses up one number of the sequence; the next, from 0 to 141, sets the start height
    // of kinds with a random one.
    if (Random(rolls) == roll) return Random(142);
    Delay(10);
  }
  ADD_FAILURE() << "no roll of " << roll;
  return 0;
}

class ObjectFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GameState is global and outlives a test, so values from the test before would otherwise
    // remain.
    GameState = GameStateRecord{};
    GameState.Speed = 10;
    GameState.Part = 1;
    GameState.PlayerY = 50;
    test::LoadPlainSprites(dir);
    ClearTo(0);
  }

  // Paints the screen; the water stays the selected fill.
  void ClearTo(uint8_t color) {
    SetFillStyle(SolidFill, color);
    Bar(0, 0, 639, 199);
    SetFillStyle(SolidFill, kWaterColor);
  }

  Screen::Page& Page0() { return t.machine.Display.Pages[0]; }

  TestMachine t;
  TempDir dir;
};

TEST_F(ObjectFieldTest, DrawPutsTheKindsPictureAndClearsTheStripRightOfIt) {
  // Differs from the fixture's 10 to show that the strip's width follows Speed: 7 gives 8 columns,
  // StripLeft to StripLeft + 7.
  GameState.Speed = 7;
  for (const Kind& k : kKinds) {
    ClearTo(0);
    DrawObject(200, 60, k.Kind);
    Screen::Page expected{};
    Fill(expected, 200, 60, 200 + PictureWidth(k.Picture) - 1, 60 + PictureHeight(k.Picture) - 1,
         PlainSpriteColor(k.Picture));
    // Filled after the picture because the two can overlap: the picture of 'S' reaches column 39,
    // but its strip starts at column 32.
    Fill(expected, 200 + k.StripLeft, 60 + k.StripTop, 200 + k.StripLeft + 7, 60 + k.StripBottom,
         kWaterColor);
    EXPECT_EQ(Page0(), expected) << k.Kind;
  }
}

TEST_F(ObjectFieldTest, EraseFillsTheKindsOwnBoxWithWater) {
  for (const Kind& k : kKinds) {
    ClearTo(0);
    EraseObject(200, 60, k.Kind);
    Screen::Page expected{};
    Fill(expected, 200, 60, 200 + k.EraseWidth, 60 + k.EraseHeight, kWaterColor);
    EXPECT_EQ(Page0(), expected) << k.Kind;
  }
}

TEST_F(ObjectFieldTest, OtherCharactersAreNoKindAndDrawNothing) {
  for (uint8_t c : {uint8_t{0}, uint8_t{'q'}, uint8_t{'X'}, uint8_t{'4'}}) {
    DrawObject(200, 60, c);
    EraseObject(200, 60, c);
  }
  EXPECT_TRUE(t.AllPixels(0, 0, 639, 199, 0));
}

TEST_F(ObjectFieldTest, SpawnRollsAfterReseedingAndAppendsTheRolledKindAt600) {
  for (int16_t level : {1, 2}) {
    const int16_t rolls = level == 1 ? 8 : 12;
    for (int16_t roll = 0; roll < rolls; ++roll) {
      GameState.Part = level;
      test::SetObjects({{'2', 499, 170}});
      const int16_t draw = WaitForRoll(rolls, roll);
      t.machine.RandSeed = 0xDEADBEEF;  // only a fresh seed gives the roll waited for
      // Page 1 keeps the screen from before the spawn. Drawing the new object there with
      // DrawObject gives the picture that SpawnObject must have produced on page 0.
      t.machine.Display.Pages[1] = Page0();

      SpawnObject();

      if (roll == 0) {
        EXPECT_EQ(GameState.ObjectCount, 1) << "level " << level;
        continue;
      }
      const Kind& k = kKinds[roll - 1];
      ASSERT_EQ(GameState.ObjectCount, 2) << level << " " << roll;
      const WorldObject& o = GameState.Objects[2];
      EXPECT_EQ(o.Kind, k.Kind) << level << " " << roll;
      EXPECT_EQ(o.X, 600);
      EXPECT_EQ(o.Y, k.StartY == kRandomY ? 9 + draw : k.StartY) << k.Kind;
      SetActivePage(1);
      DrawObject(o.X, o.Y, o.Kind);
      SetActivePage(0);
      EXPECT_EQ(Page0(), t.machine.Display.Pages[1]) << k.Kind;
    }
  }
}

TEST_F(ObjectFieldTest, SpawnStopsBeforeTheGeneratorWhenFullOrTheNewestIsNear) {
  // A spawn needs fewer than 10 objects and the newest one at x 499 or less.
  const struct {
    std::vector<int16_t> xs;  // the table's objects, oldest first
    bool rolls;
  } cases[] = {
      {{}, true},
      {{499}, true},
      {{500}, false},
      {{620}, false},
      {{550, 300}, true},  // only the newest counts
      {{300, 550}, false},
      {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, false},
      {{10, 20, 30, 40, 50, 60, 70, 80, 90}, true},
  };
  for (const auto& c : cases) {
    std::vector<WorldObject> objects;
    for (int16_t x : c.xs) objects.push_back({'2', x, 170});
    test::SetObjects(objects);
    // SpawnObject reseeds before it rolls, so finding this value unchanged means that it returned
    // early.
    t.machine.RandSeed = 0xDEADBEEF;
    SpawnObject();
    EXPECT_EQ(t.machine.RandSeed != 0xDEADBEEF, c.rolls) << c.xs.size() << " objects";
    // After a roll the count may stay or grow, since roll 0 adds nothing, so it is checked for the
    // early returns alone.
    if (!c.rolls) {
      EXPECT_EQ(GameState.ObjectCount, static_cast<int16_t>(c.xs.size()));
    }
  }
}

TEST_F(ObjectFieldTest, SteeringFollowsOrFleesTheFishByKind) {
  // At equal heights the followers go down and the fleeing kinds go up, as the rows with 50 and 50
  // show. The band is tested on the height before the step, so 'E' at 21 may still rise to 18.
  const struct {
    uint8_t kind;
    int16_t y, playerY, movedY;
  } cases[] = {
      // towards, 1 px, at every height; down at equal heights
      {'R', 100, 50, 99},
      {'R', 30, 50, 31},
      {'R', 50, 50, 51},
      {'R', 5, 50, 6},
      {'R', 185, 50, 184},
      // towards, up 3 / down 2, only inside 20 < y < 160
      {'E', 100, 50, 97},
      {'E', 50, 50, 52},
      {'E', 21, 10, 18},
      {'E', 20, 10, 20},
      {'E', 160, 10, 160},
      {'O', 100, 50, 97},
      {'O', 50, 50, 52},
      {'O', 159, 150, 156},
      {'O', 150, 150, 152},
      // away, 2 px, only inside the band
      {'C', 100, 50, 102},
      {'C', 50, 50, 48},
      {'C', 21, 50, 19},
      {'C', 160, 10, 160},
      {'Q', 159, 50, 161},
      {'Q', 50, 50, 48},
      {'W', 50, 50, 48},
      {'W', 20, 50, 20},
      // keep their height
      {'S', 182, 50, 182},
      {'1', 102, 150, 102},
      {'2', 170, 50, 170},
      {'3', 158, 10, 158},
      {'N', 9, 150, 9},
  };
  for (const auto& c : cases) {
    test::SetObjects({{c.kind, 300, c.y}});
    GameState.PlayerY = c.playerY;
    AdvanceObjects();
    EXPECT_EQ(GameState.Objects[1].X, 290) << c.kind;
    EXPECT_EQ(GameState.Objects[1].Y, c.movedY)
        << c.kind << " at " << c.y << ", fish at " << c.playerY;
  }
  // Once out of the band it stays out.
  test::SetObjects({{'E', 300, 21}});
  GameState.PlayerY = 10;
  AdvanceObjects();
  AdvanceObjects();
  EXPECT_EQ(GameState.Objects[1].Y, 18);
}

TEST_F(ObjectFieldTest, AnObjectLeavingAtTheLeftEndsThePassWhereItStands) {
  ClearTo(kWaterColor);
  // With Speed 10, 'S' at x 10 would step to 0 and leaves instead, while '2' at 11 can still reach
  // 1. 'Q' comes earlier in the table and has moved to 90 by then; 'R' and '2' come later and wait
  // for the next pass.
  test::SetObjects({{'Q', 100, 30}, {'S', 10, 182}, {'R', 300, 100}, {'2', 11, 170}});
  GameState.PlayerX = 0;
  GameState.PlayerY = 150;
  DrawObject(10, 182, 'S');
  DrawPlayer();

  AdvanceObjects();

  EXPECT_EQ(test::ObjectKinds(), "QR2");
  EXPECT_EQ(GameState.Objects[1].X, 90);
  EXPECT_EQ(GameState.Objects[2].X, 300);  // neither moved nor drawn
  EXPECT_EQ(GameState.Objects[2].Y, 100);
  EXPECT_EQ(GameState.Objects[3].X, 11);
  // The fish covered rows 182 to 197 of this area up to x 103, so the erase went over part of it.
  // RemoveObject, by contrast, draws the fish again.
  EXPECT_TRUE(t.AllPixels(10, 182, 110, 199, kWaterColor));  // erased where it stood
  EXPECT_TRUE(t.AllPixels(300, 100, 395, 127, kWaterColor));
  EXPECT_TRUE(t.AllPixels(0, 150, 9, 181, PlainSpriteColor(Spr01)));  // the fish is not redrawn

  AdvanceObjects();
  EXPECT_EQ(test::ObjectKinds(), "QR2");
  EXPECT_EQ(GameState.Objects[3].X, 1);  // Speed + 1 moves to 1 ...
  AdvanceObjects();
  EXPECT_EQ(test::ObjectKinds(), "QR");  // ... and leaves in the next pass
  EXPECT_EQ(GameState.Objects[1].X, 70);
  EXPECT_EQ(GameState.Objects[2].X, 280);
}

TEST_F(ObjectFieldTest, RemoveKeepsTheOrderErasesAndRedrawsTheFish) {
  ClearTo(kWaterColor);
  test::SetObjects({{'Q', 100, 30}, {'R', 200, 80}, {'S', 300, 182}, {'2', 400, 170}});
  DrawObject(200, 80, 'R');
  GameState.PlayerX = 150;
  GameState.PlayerY = 60;
  DrawPlayer();

  // The erase box of 'R' runs from (200, 80) to (290, 130), and the fish at (150, 60) reaches into
  // it up to (253, 107). Later entries move down one slot.
  RemoveObject(2);

  EXPECT_EQ(test::ObjectKinds(), "QS2");
  EXPECT_EQ(GameState.Objects[2].X, 300);
  EXPECT_EQ(GameState.Objects[3].X, 400);
  EXPECT_TRUE(t.AllPixels(254, 80, 290, 130, kWaterColor));
  EXPECT_TRUE(t.AllPixels(200, 80, 253, 107, PlainSpriteColor(Spr01)));

  RemoveObject(3);
  EXPECT_EQ(test::ObjectKinds(), "QS");
}

}  // namespace
}  // namespace wellenfloh
