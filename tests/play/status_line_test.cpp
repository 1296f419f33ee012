/*
 * Checks the status line, the player's picture and the object step by the pixels they leave on a
 * simulated display. The tests set up the global GameState, call the drawing or stepping function
 * and look at the screen. Page 1 serves as scratch paper, where an expected picture is built to
 * compare with page 0, so drawing must be switched back to page 0 afterwards.
 */
#include "play/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "core/sprite_table.h"
#include "pc/graphics.h"
#include "play/object_field.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::PlainSpriteColor;
using test::TempDir;
using test::TestMachine;

class GameStateTest : public ::testing::Test {
 protected:
  // GameState outlives a test, so it is reset here. The water fill stays selected for the bars
  // that tests draw themselves.
  void SetUp() override {
    GameState = GameStateRecord{};
    test::LoadPlainSprites(dir);
    SetFillStyle(SolidFill, kWaterColor);
    Bar(0, 0, 639, 199);
  }

  // Rows 0 to 8 are the blue band with text in light magenta at (1, 1).
  bool StatusLineReads(const std::string& text) {
    SetActivePage(1);
    SetFillStyle(SolidFill, 1);
    Bar(0, 0, 639, 8);
    SetColor(13);
    OutTextXY(1, 1, text);
    SetActivePage(0);
    for (int y = 0; y <= 8; ++y) {
      if (t.machine.Display.Pages[0][y] != t.machine.Display.Pages[1][y]) return false;
    }
    return true;
  }

  TestMachine t;
  TempDir dir;
};

// Each number is right-aligned in six characters, just enough for the widest int16_t, -32768.
TEST_F(GameStateTest, StatusLineShowsScoreFishAndSpeedInSixCharacters) {
  const struct {
    int16_t score, lives, speed;
    const char* text;
  } cases[] = {
      {0, 3, 10, " Punkte:     0  Fische:     3  Geschwindigkeit:    10"},
      {125, 1, 1, " Punkte:   125  Fische:     1  Geschwindigkeit:     1"},
      {32767, 0, 30, " Punkte: 32767  Fische:     0  Geschwindigkeit:    30"},
      // 32767 + 100 wrapped round
      {-32669, -1, 30, " Punkte:-32669  Fische:    -1  Geschwindigkeit:    30"},
      {-32768, -32768, -32768, " Punkte:-32768  Fische:-32768  Geschwindigkeit:-32768"},
  };
  for (const auto& c : cases) {
    GameState.Score = c.score;
    GameState.Lives = c.lives;
    GameState.Speed = c.speed;
    DrawStatusLine();
    EXPECT_TRUE(StatusLineReads(c.text)) << c.text;
  }
}

TEST_F(GameStateTest, StatusLineLeavesTheWaterFillAndTheTextStyleSelected) {
  // Styles other than the expected ones, so the checks pass only if DrawStatusLine selects its
  // own.
  SetFillStyle(SolidFill, 14);
  SetColor(2);
  SetTextStyle(DefaultFont, HorizDir, 2);
  DrawStatusLine();
  EXPECT_EQ(t.machine.FillColor, kWaterColor);
  EXPECT_EQ(t.machine.DrawColor, 13);
  EXPECT_EQ(t.machine.TextSize, 1);
  // The band ends at row 8: the rest of the screen is untouched water.
  EXPECT_TRUE(t.AllPixels(0, 9, 639, 199, kWaterColor));
  // 53 characters of 8 pixels starting at x = 1 end at x = 424, so no text reaches 430.
  EXPECT_TRUE(t.AllPixels(430, 0, 639, 8, 1));
}

TEST_F(GameStateTest, PlayerIsTheFishPictureAtItsPlaceAndErasesNothing) {
  GameState.PlayerX = 500;
  GameState.PlayerY = 10;
  DrawStatusLine();
  Bar(0, 9, 639, 199);
  DrawPlayer();
  const uint8_t fish = PlainSpriteColor(Spr01);
  EXPECT_TRUE(t.AllPixels(500, 10, 603, 57, fish));
  // The highest fish starts one row below the band.
  EXPECT_TRUE(t.AllPixels(500, 9, 603, 9, kWaterColor));
  EXPECT_TRUE(t.AllPixels(430, 0, 639, 8, 1));

  GameState.PlayerX = 450;
  DrawPlayer();
  EXPECT_TRUE(t.AllPixels(450, 10, 553, 57, fish));
  EXPECT_TRUE(t.AllPixels(554, 10, 603, 57, fish));  // the old picture stays
}

TEST_F(GameStateTest, FirstObjectStepOfAGameRemovesOnlyTheObjectAtTheLeftEdge) {
  // Objects counts from 1 and kStartingObjects from 0. Once the first object is gone, Objects[n]
  // must therefore equal kStartingObjects[n].
  for (int16_t n = 1; n <= kStartingObjectCount; ++n)
    GameState.Objects[n] = kStartingObjects[n - 1];
  GameState.ObjectCount = kStartingObjectCount;
  GameState.Speed = 10;
  GameState.PlayerY = 50;
  for (const WorldObject& o : kStartingObjects) DrawObject(o.X, o.Y, o.Kind);
  SetActivePage(1);
  // The drawn objects plus one painted box make the screen expected after the step: nothing
  // outside that box may change.
  t.machine.Display.Pages[1] = t.machine.Display.Pages[0];
  Bar(0, 102, 80, 204);  // the erase box of the "1" at (0, 102)
  SetActivePage(0);

  AdvanceObjects();

  ASSERT_EQ(GameState.ObjectCount, 5);
  for (int16_t n = 1; n <= 5; ++n) {
    EXPECT_EQ(GameState.Objects[n].X, kStartingObjects[n].X) << n;
    EXPECT_EQ(GameState.Objects[n].Y, kStartingObjects[n].Y) << n;
    EXPECT_EQ(GameState.Objects[n].Kind, kStartingObjects[n].Kind) << n;
  }
  EXPECT_EQ(t.machine.Display.Pages[0], t.machine.Display.Pages[1]);

  AdvanceObjects();
  EXPECT_EQ(GameState.Objects[1].X, 50);
  EXPECT_EQ(GameState.Objects[5].X, 560);
}

}  // namespace
}  // namespace wellenfloh
