/*
 * Checks what happens when the fish touches objects or the dragon: which places count as a touch,
 * what each kind gives or costs, and the pictures, tones and memory use of the effects. The
 * fixture sets up the shared GameState and draws the water and the fish; a test then places
 * objects and calls CheckPlayerCollisions, which plays each effect to its end before it returns.
 * Time is the test machine's virtual clock, so whatever is to be seen in the middle of an effect
 * must be scheduled before that call.
 */
#include "play/collisions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/sprite_table.h"
#include "pc/graphics.h"
#include "pc/services.h"
#include "play/object_field.h"
#include "play/status_line.h"
#include "support/play_machine.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::PlainSpriteColor;
using test::TempDir;
using test::TestMachine;
using SpeakerLog = std::vector<std::pair<double, uint16_t>>;

// The fish's box is (100, 50) to (205, 95) in these tests.
class CollisionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GameState is shared by the tests, so it is cleared before each one. The values after it put
    // the dragon out of the fish's reach, so that only the objects a test places can cost a fish.
    GameState = GameStateRecord{};
    GameState.PlayerX = 100;
    GameState.PlayerY = 50;
    GameState.Speed = 10;
    GameState.Lives = 3;
    GameState.BossX = 1000;
    GameState.BossY = 500;
    test::LoadPlainSprites(dir);
    // The water has to come before the fish, which it would otherwise paint over.
    SetFillStyle(SolidFill, kWaterColor);
    Bar(0, 0, 639, 199);
    DrawPlayer();
  }

  double NowMs() { return t.backend.NowMicros() / 1000.0; }

  // The speaker changes after the first `skip`, with times relative to ms.
  SpeakerLog SpeakerSince(size_t skip, double ms) {
    // The speaker log grows for as long as the machine lives; skip is its length before the effect
    // under test, which leaves out the tones of earlier rounds.
    SpeakerLog log;
    const SpeakerLog all = t.Speaker();
    for (size_t i = skip; i < all.size(); ++i) log.emplace_back(all[i].first - ms, all[i].second);
    return log;
  }

  // Captures page 0 at the given virtual time.
  void CaptureAt(double ms, Screen::Page& into) {
    // The page is copied only once the clock gets there, so the caller's page must still exist
    // then. Fractions of a millisecond are dropped from the time.
    t.backend.At(static_cast<int64_t>(ms), [this, &into] { into = t.machine.Display.Pages[0]; });
  }

  // page with text written on it at (x, y) in colour.
  Screen::Page WithText(const Screen::Page& page, int16_t x, int16_t y, const std::string& text,
                        int16_t color) {
    // Page 1 serves as scratch paper, so the expected picture is made without touching the one
    // under test. Page 0 must be made active again, as the effects are looked for there.
    SetActivePage(1);
    t.machine.Display.Pages[1] = page;
    SetColor(color);
    OutTextXY(x, y, text);
    SetActivePage(0);
    return t.machine.Display.Pages[1];
  }

  TestMachine t;
  TempDir dir;
};

TEST_F(CollisionsTest, OnlyACornerInsideTheFishsBoxTouches) {
  const struct {
    int16_t x1, y1, x2, y2;
    bool touches;
  } cases[] = {
      {120, 60, 130, 70, true},   // wholly inside
      {205, 95, 300, 150, true},  // a corner on the far edges
      {0, 0, 100, 50, true},      // a corner on the near edges
      {50, 60, 110, 120, true},   // only (x2, y1)
      {150, 30, 250, 60, true},   // only (x1, y2)
      {150, 60, 250, 120, true},  // only (x1, y1)
      {50, 30, 110, 60, true},    // only (x2, y2)
      {206, 50, 300, 60, false},  {40, 96, 100, 120, false},
      {120, 20, 130, 120, false},  // reaches above and below the fish
      {50, 20, 300, 120, false},   // holds the whole fish
  };
  // The edges belong to the box: 205 and 95 still touch, 206 and 96 do not. Since only corners are
  // asked about, a box that covers the fish entirely has none inside and does not touch.
  for (const auto& c : cases) {
    EXPECT_EQ(PlayerOverlaps(c.x1, c.y1, c.x2, c.y2), c.touches)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(CollisionsTest, EachKindsTouchBoxAndWhatTouchingItDoes) {
  const struct {
    uint8_t kind;
    int16_t width, height;
    int16_t points;  // 0: costs a fish
  } kinds[] = {
      {'Q', 55, 45, 100}, {'O', 120, 60, 0},  {'R', 95, 30, 0},   {'S', 40, 20, 25},
      {'1', 65, 90, 0},   {'2', 60, 30, 50},  {'3', 80, 40, 500}, {'C', 50, 30, 100},
      {'E', 80, 20, 0},   {'W', 50, 40, 200}, {'N', 90, 50, 0},
  };
  // The far edge is the position plus the width or height, and it counts: a 'Q' of 55 x 45 at (45,
  // 5) ends at (100, 50) and touches, while at (44, 5) it ends one column short.
  for (const auto& k : kinds) {
    // Only the box's bottom-right corner can reach the fish's top-left one.
    const struct {
      int16_t x, y;
      bool touches;
    } places[] = {
        {static_cast<int16_t>(100 - k.width), static_cast<int16_t>(50 - k.height), true},
        {static_cast<int16_t>(99 - k.width), static_cast<int16_t>(50 - k.height), false},
        {static_cast<int16_t>(100 - k.width), static_cast<int16_t>(49 - k.height), false},
    };
    for (const auto& p : places) {
      // A touch removes the object and changes the record, so each place starts from a fresh
      // object and fresh values.
      test::SetObjects({{k.kind, p.x, p.y}});
      GameState.Score = 1000;
      GameState.Lives = 3;
      GameState.Ammo = 3;
      CheckPlayerCollisions();
      const bool eaten = p.touches && k.points != 0, hit = p.touches && k.points == 0;
      EXPECT_EQ(GameState.ObjectCount, p.touches ? 0 : 1) << k.kind << " at " << p.x << "," << p.y;
      EXPECT_EQ(GameState.Score, 1000 + (eaten ? k.points : 0)) << k.kind;
      EXPECT_EQ(GameState.Lives, hit ? 2 : 3) << k.kind;
      EXPECT_EQ(GameState.Ammo, eaten && k.kind == 'S' ? 10 : 3) << k.kind;
    }
  }
}

TEST_F(CollisionsTest, ATallObjectTouchesOnlyWithACornerInTheFish) {
  const struct {
    int16_t playerY;
    bool touches;
  } cases[] = {{70, true}, {90, true}, {110, false}, {130, false}, {150, true}};
  // The fish covers 45 rows below its own: at 90 it spans 90 to 135 and holds the object's top row
  // 102, at 150 it holds the bottom row 192. At 110 and 130 both rows lie outside, although the
  // object runs right through the fish.
  for (const auto& c : cases) {
    GameState.PlayerY = c.playerY;
    GameState.Lives = 3;
    test::SetObjects({{'1', 150, 102}});  // its box spans rows 102 to 192
    CheckPlayerCollisions();
    EXPECT_EQ(GameState.Lives, c.touches ? 2 : 3) << "fish at " << c.playerY;
  }
}

TEST_F(CollisionsTest, ShotsAreRefilledToTenWhateverWasLeft) {
  // The refill sets the number and does not add to it: 10 stays 10.
  for (int16_t ammo : {0, 3, 10}) {
    GameState.Ammo = ammo;
    test::SetObjects({{'S', 150, 60}});
    CheckPlayerCollisions();
    EXPECT_EQ(GameState.Ammo, 10);
  }
}

TEST_F(CollisionsTest, EveryContactOfAPassIsHandledOnceAndStaleEntriesAreNot) {
  // 'Q' and 'R' stand next to each other in the table and both touch, so removing one must not
  // make the pass skip its neighbour. 'Q' and '2' give 100 + 50, 'R' costs one fish, and the 'S'
  // is too far away.
  test::SetObjects(
      {{'Q', 150, 60}, {'R', 120, 70}, {'S', 400, 182}, {'2', 180, 80}, {'N', 150, 60}});
  GameState.ObjectCount = 4;  // the "N" is a stale entry
  CheckPlayerCollisions();
  EXPECT_EQ(test::ObjectKinds(), "S");
  EXPECT_EQ(GameState.Score, 150);
  EXPECT_EQ(GameState.Lives, 2);

  // Every further contact costs a fish, past the last one.
  GameState.Lives = 1;
  // Both cost a fish, and nothing stops the count at zero: 1 - 2 is -1.
  test::SetObjects({{'R', 120, 70}, {'E', 150, 60}});
  CheckPlayerCollisions();
  EXPECT_EQ(GameState.ObjectCount, 0);
  EXPECT_EQ(GameState.Lives, -1);
}

TEST_F(CollisionsTest, TheDragonTouchesLeftOfItsLineAndBelowItsTop) {
  const struct {
    int16_t bossX, bossY, playerX, playerY;
    bool touches;
  } cases[] = {
      {400, 30, 300, 50, false},     {400, 30, 301, 50, true}, {400, 30, 350, 50, true},
      {400, 30, 350, 30, false},     {400, 30, 350, 31, true}, {400, 500, 500, 150, false},
      {1000, 1000, 500, 150, false},
  };
  // Against the dragon the fish reaches 100 pixels to the right, not 105 as against objects: with
  // the line at 400, 300 is still clear and 301 touches. It must also be lower than the dragon's
  // top, so row 30 is clear and 31 touches. A top at 500 is below any place the fish takes here.
  for (const auto& c : cases) {
    GameState.ObjectCount = 0;
    GameState.BossX = c.bossX;
    GameState.BossY = c.bossY;
    GameState.PlayerX = c.playerX;
    GameState.PlayerY = c.playerY;
    GameState.Lives = 3;
    CheckPlayerCollisions();
    EXPECT_EQ(GameState.Lives, c.touches ? 2 : 3) << c.playerX << "," << c.playerY;
  }
}

TEST_F(CollisionsTest, TheScoreTextRisesInTenStepsWithItsTonesAndLeavesNoTrace) {
  const struct {
    uint8_t kind;
    int16_t y;
    const char* text;
  } cases[] = {{'Q', 80, "*100*"}, {'3', 80, "*500*"}, {'S', 90, "*25*"}, {'C', 60, "*100*"}};
  for (const auto& c : cases) {
    GameState.Score = 0;
    test::SetObjects({{c.kind, 150, c.y}});
    DrawObject(150, c.y, c.kind);
    DrawPlayer();  // as the effect does first
    // Taken with the object and the fish already drawn, since this is the ground the text rises
    // over.
    const Screen::Page before = t.machine.Display.Pages[0];
    const int32_t free = FreeMemory();
    int32_t freeDuring = 0;
    const double start = NowMs();
    const size_t tonesBefore = t.Speaker().size();
    // Each step lasts 50 ms, so 25 ms falls in the middle of the first and 475 ms in the middle of
    // the tenth. The text climbs two rows a step, from 2 to 20 above the object's top.
    t.backend.At(static_cast<int64_t>(start) + 25, [&] { freeDuring = FreeMemory(); });
    Screen::Page first{}, last{};
    CaptureAt(start + 25, first);
    CaptureAt(start + 475, last);

    CheckPlayerCollisions();

    EXPECT_EQ(GameState.Score, c.kind == '3' ? 500 : c.kind == 'S' ? 25 : 100);
    // One save at a time under the text, each put back before the next step.
    EXPECT_EQ(first, WithText(before, 150, c.y - 2, c.text, 1)) << c.text;
    EXPECT_EQ(last, WithText(before, 150, c.y - 20, c.text, 1)) << c.text;
    // Only the rows above the object are compared with the earlier picture; from c.y down the
    // object itself has been wiped out.
    for (int y = c.y - 20; y < c.y; ++y) {
      EXPECT_EQ(t.machine.Display.Pages[0][y], before[y]) << "row " << y;
    }
    SpeakerLog tones;
    // Step i sounds at 50 * i Hz, from 50 Hz at the start to 500 Hz at 450 ms, and the speaker
    // falls silent at 500 ms.
    for (int i = 1; i <= 10; ++i) tones.emplace_back(50.0 * (i - 1), 50 * i);
    tones.emplace_back(500, 0);
    EXPECT_EQ(SpeakerSince(tonesBefore, start), tones);
    // The effect holds 500 bytes while the text is shown and gives them back by its end.
    EXPECT_EQ(freeDuring, free - 500);
    EXPECT_EQ(FreeMemory(), free);
  }
}

TEST_F(CollisionsTest, EatingNearTheTopGivesBackItsBlockAndTheScoreWrapsAt16Bits) {
  GameState.PlayerY = 10;
  GameState.Score = 32767;
  test::SetObjects({{'W', 150, 4}});  // most of the text's steps lie above row 0
  const int32_t free = FreeMemory();
  CheckPlayerCollisions();
  EXPECT_EQ(FreeMemory(), free);
  EXPECT_EQ(GameState.ObjectCount, 0);
  // 32767 + 200 is 32967, which as a signed 16-bit number is 32967 - 65536 = -32569.
  EXPECT_EQ(GameState.Score, -32569);
  EXPECT_TRUE(t.AllPixels(430, 0, 639, 8, 1));  // the status line was redrawn
}

TEST_F(CollisionsTest, AHitShowsTheHitPictureForThreeFallingSweeps) {
  test::SetObjects({{'R', 150, 60}});
  DrawObject(150, 60, 'R');
  const double start = NowMs();
  Screen::Page during{};
  // 700 ms lies within the second of three sweeps of 500 ms each, while the hit picture still
  // stands.
  CaptureAt(start + 700, during);

  CheckPlayerCollisions();

  EXPECT_EQ(GameState.ObjectCount, 0);
  EXPECT_EQ(GameState.Lives, 2);
  // Hit picture 96 x 41 at 3 right and 4 below the fish's corner.
  const uint8_t hit = PlainSpriteColor(Spr09), fish = PlainSpriteColor(Spr01);
  for (int y = 54; y <= 94; ++y) {
    for (int x = 103; x <= 198; ++x) ASSERT_EQ(during[y][x], hit) << x << "," << y;
  }
  EXPECT_EQ(during[53][103], fish);
  // The drawn fish is 104 x 48 and ends at (203, 97), which is not its touch box: that one ends at
  // (205, 95).
  EXPECT_TRUE(t.AllPixels(100, 50, 203, 97, fish));  // the object's erase drew the fish again
  EXPECT_TRUE(t.AllPixels(204, 60, 240, 110, kWaterColor));
  SpeakerLog sweeps;
  // A sweep falls from 500 to 50 Hz in ten steps of 50 ms. The next one follows without a pause,
  // so the only silence logged is the one at 1500 ms.
  for (int sweep = 0; sweep < 3; ++sweep) {
    for (int k = 0; k < 10; ++k) sweeps.emplace_back(500.0 * sweep + 50 * k, 500 - 50 * k);
  }
  sweeps.emplace_back(1500, 0);
  EXPECT_EQ(SpeakerSince(0, start), sweeps);
}

TEST_F(CollisionsTest, TheLastFishLostToTheDragonIsNotRedrawn) {
  GameState.BossX = 400;
  GameState.BossY = 30;
  GameState.PlayerX = 350;
  // With two fish, one is left after the touch and is drawn again; with one, none is left and the
  // hit picture stays. The pixel (360, 60) lies inside both pictures, so its colour tells which
  // was drawn last.
  for (int16_t lives : {2, 1}) {
    GameState.Lives = lives;
    DrawPlayer();
    CheckPlayerCollisions();
    EXPECT_EQ(GameState.Lives, lives - 1);
    EXPECT_EQ(t.Pixel(360, 60), PlainSpriteColor(lives - 1 > 0 ? Spr01 : Spr09)) << lives;
  }
}

}  // namespace
}  // namespace wellenfloh
