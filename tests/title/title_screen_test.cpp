/*
 * Tests the title screen, its menu and the whole program against expectations worked out here.
 * TitlePixel and MenuBarPixel rebuild the picture point by point without calling the title's
 * drawing code. The TitleScreen and Menu tests run the title in a TitleRun, which types keys at
 * the end of chosen frames and can stop after a set one. The Program tests run RunProgram with
 * keys at set times and gather what a frame hook sees.
 */
#include "title/title_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "startup/startup.h"
#include "support/frame_hook.h"
#include "title/title_fixture.h"

namespace wellenfloh {
namespace {

using test::FrameRecord;
using test::kCornerColor;
using test::kMarkColor;
using test::kReefColor;
using test::kSwimmerColor;
using test::kWater;
using test::Mismatch;
using test::TextMask;
using test::TitleRun;

constexpr uint8_t kMagenta = 5;

// The menu bar with entry `highlighted` marked (0: none): light blue on
// magenta for the marked word, magenta on light blue for the others.
uint8_t MenuBarPixel(int x, int y, int highlighted) {
  // The words start 15 characters of 8 pixels apart: 170, 290 and 410. A highlight runs to one
  // pixel past the word's cells, as in 170 + 11 * 8 = 258. Index 0 only fills the place of no
  // entry. The bar's own limits are not checked here, so callers must ask for points inside it.
  static const TextMask text = TextMask().Add(170, 180, 1, "Spielbeginn    Information    Ende");
  constexpr int kLeft[4] = {0, 170, 290, 410}, kRight[4] = {0, 258, 378, 442};
  const bool marked =
      highlighted >= 1 && highlighted <= 3 && x >= kLeft[highlighted] && x <= kRight[highlighted];
  if (marked) return text(x, y) ? kWater : kMagenta;
  return text(x, y) ? kMagenta : kWater;
}

// The title as the first menu frame leaves it, layer by layer as it is drawn.
uint8_t TitlePixel(int x, int y) {
  // Two pixels right of and below the lettering. Ten cells of 40 pixels end at x 511, inside the
  // corner picture that starts at 510, so the order of the layers matters there.
  static const TextMask shadow = TextMask().Add(112, 12, 5, "WELLENFLOH");
  static const TextMask lettering = TextMask().Add(110, 10, 5, "WELLENFLOH");
  static const TextMask nameBox = TextMask()
                                      .Add(175, 115, 1, "    Knopfwerke WELLENFLOH")
                                      .Add(175, 125, 1, "(C) 1991 Knopfwerke")
                                      .Add(175, 135, 1, "Alle Rechte vorbehalten.");
  const auto in = [&](int x1, int y1, int x2, int y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
  };

  // The layers are asked from the top down, the reverse of drawing, and the first hit decides. The
  // swimmer has to come before the corner picture, which reaches down to y 51 and shares two rows
  // with it.
  if (in(4, 50, 107, 97)) return x == 4 && y == 50 ? kMarkColor : kSwimmerColor;
  if (in(170, 179, 442, 187)) return MenuBarPixel(x, y, 1);
  if (in(150, 110, 460, 150)) {
    if (x == 150 || x == 460 || y == 110 || y == 150 || nameBox(x, y)) return 11;
    return 3;
  }
  if (lettering(x, y)) return 11;
  if (shadow(x, y)) return 3;
  for (int left : {510, 0}) {  // the later picture lies on top
    if (in(left, 0, left + 127, 51)) return x == left && y == 0 ? kMarkColor : kCornerColor;
  }
  // The pictures are 64 wide but 60 apart, so columns 570 to 573 lie in both right-hand ones; 570
  // is asked first and wins.
  for (int left : {570, 510, 60, 0}) {
    if (in(left, 102, left + 63, 199)) return x == left && y == 102 ? kMarkColor : kReefColor;
  }
  return kWater;
}

TEST(TitleScreen, IsComposedOutOfSightAndShownComplete) {
  TitleRun run;
  run.StopAfterFrame(1);
  ASSERT_EQ(run.Run(), TitleRun::kStopped);
  // The only page ever presented is page 0, and it is presented complete.
  const auto& shown = run.T().backend.PagesShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Page, 0);
  EXPECT_EQ(run.T().machine.Display.ActivePage, 0);
  EXPECT_EQ(run.T().machine.Display.VisualPage, 0);
  EXPECT_EQ(Mismatch(run.T(), 0, 0, 639, 199, TitlePixel), "");
  EXPECT_TRUE(run.T().AllPixels(0, 0, 639, 199, 0, 1)) << "page 1 is never drawn on";
}

TEST(MenuBar, HighlightMarksOneEntryOrNone) {
  for (int16_t selection = 0; selection <= 4; ++selection) {
    test::TestMachine t;
    DrawMenuBar();
    HighlightMenuItem(TitleState{selection, 1});
    const int highlighted = selection <= 3 ? selection : 0;
    // The rectangle is larger than the bar, so paint that spilled over its edge would show against
    // the black of a fresh page.
    EXPECT_EQ(Mismatch(t, 160, 175, 450, 190,
                       [&](int x, int y) {
                         const bool inBar = x >= 170 && x <= 442 && y >= 179 && y <= 187;
                         return inBar ? MenuBarPixel(x, y, highlighted) : uint8_t{0};
                       }),
              "")
        << "selection " << selection;
    // Fill and colour are set even when nothing is drawn.
    EXPECT_EQ(t.machine.FillColor, kMagenta);
    EXPECT_EQ(t.machine.DrawColor, kWater);
  }
}

TEST(Menu, SwimmerCrossesAndIsWipedAtTheRightEdge) {
  TitleRun run;
  run.OnFrame = [&](const FrameRecord& f) {
    const test::TestMachine& t = run.T();
    if (f.Number == 1 || f.Number == 181) {
      EXPECT_TRUE(test::MarkAt(t, 4, 50)) << f.Number;
      EXPECT_TRUE(t.AllPixels(5, 50, 107, 97, kSwimmerColor)) << f.Number;
    }
    if (f.Number == 1) {
      // Water to the left of the swimmer, tested from y 52 because the corner picture fills the
      // rows above.
      EXPECT_TRUE(t.AllPixels(0, 52, 3, 97, kWater));
    }
    if (f.Number == 100) {
      EXPECT_TRUE(test::MarkAt(t, 301, 50));
    }
    if (f.Number == 180) {
      // The copy put at 541 does not fit the screen; the wipe runs from x 539.
      EXPECT_EQ(Mismatch(t, 539, 50, 639, 100, [](int, int) { return kWater; }), "");
      // Frame 178's copy at 535 is the last that fits (535 + 103 = 638), and its column 538 lies
      // just left of the wipe.
      EXPECT_EQ(t.Pixel(538, 60), kSwimmerColor);
    }
  };
  run.StopAfterFrame(181);
  ASSERT_EQ(run.Run(), TitleRun::kStopped);
  for (const FrameRecord& f : run.frames) {
    // Three pixels a frame: frame 179 stands at 538, and frame 180 would reach 541 but starts over
    // at 1, which puts frame 181 where frame 1 was.
    const int expected = f.Number <= 179 ? 1 + 3 * f.Number : f.Number == 180 ? 1 : 4;
    ASSERT_EQ(f.SwimmerX, expected) << "frame " << f.Number;
    EXPECT_EQ(f.Loop, "menu");
  }
}

TEST(Menu, TunePlaysTheFrameCountFrom2To1000ThenFrom1) {
  TitleRun run;
  // Frame 1 plays step 2, frame 999 step 1000, and frames 1000 to 1002 play steps 1 to 3.
  std::vector<int16_t> steps = test::Steps(2, 1000);
  for (int16_t n : {1, 2, 3}) steps.push_back(n);
  run.StopAfterFrame(static_cast<int>(steps.size()));
  ASSERT_EQ(run.Run(), TitleRun::kStopped);
  const auto expected = test::TuneTones(0, steps);
  ASSERT_EQ(run.frames.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(run.frames[i].Tones, expected[i]) << "frame " << i + 1 << ", step " << steps[i];
  }
}

TEST(Menu, KeysMoveTheHighlightOnePerFrame) {
  using test::Typed;
  struct Case {
    const char* what;
    std::vector<Keystroke> keys;  // typed at once during frame 3
    const char* highlights;       // from frame 4 on
    uint8_t lastKey;              // after the last of those frames
  };
  // The keys arrive as frame 3 ends and are read one character a frame from frame 4. Cursor left
  // is a zero and then K, so "133" moves in frame 5, while a typed K moves in frame 4. The six
  // other keys give eight characters, as the two cursor keys count double, hence eight digits.
  const Case cases[] = {
      {"cursor left acts after its zero character, wrapping to Ende",
       {test::kCursorLeft},
       "133",
       0},
      {"cursor left twice", {test::kCursorLeft, test::kCursorLeft}, "1332", 0},
      {"cursor right wraps from Ende to Spielbeginn",
       {test::kCursorRight, test::kCursorRight, test::kCursorRight},
       "122331",
       0},
      {"capitals act like the cursor keys, one key a frame",
       {Typed('K'), Typed('K'), Typed('M'), Typed('M'), Typed('M')},
       "32312",
       0},
      {"other keys do nothing and stay in LastKey",
       {Typed('k'), Typed('m'), test::kCursorUp, test::kCursorDown, test::kEscKey, Typed(' ')},
       "11111111",
       ' '},
  };
  for (const Case& c : cases) {
    TitleRun run;
    run.TypeAfterFrame(3, c.keys);
    const int last = 3 + static_cast<int>(std::strlen(c.highlights));
    run.StopAfterFrame(last);
    ASSERT_EQ(run.Run(), TitleRun::kStopped) << c.what;
    std::string highlights;
    for (int n = 4; n <= last; ++n)
      highlights += static_cast<char>('0' + run.frames[n - 1].Highlight);
    EXPECT_EQ(highlights, c.highlights) << c.what;
    EXPECT_EQ(run.frames.back().LastKey, c.lastKey) << c.what;
    EXPECT_EQ(run.frames[2].Highlight, 1) << c.what;
  }
}

TEST(Menu, EnterOnSpielbeginnEndsTheMenuWithThatFrame) {
  TitleRun run;
  run.TypeAfterFrame(3, {test::kEnterKey, test::Typed('x')});
  ASSERT_EQ(run.Run(), TitleRun::kReturned);
  ASSERT_EQ(run.Loop("menu").size(), 4u);
  const FrameRecord& last = run.frames[3];
  const FrameRecord& next = run.frames[4];
  EXPECT_EQ(last.LastKey, 0);
  EXPECT_EQ(next.Loop, "start-dots");
  EXPECT_EQ(next.SwimmerX, last.SwimmerX + 5);
  // The key typed after Enter is still waiting when play begins.
  ASSERT_TRUE(run.T().machine.Keyboard.HasCharacter());
  EXPECT_EQ(run.T().machine.Keyboard.TakeCharacter(), 'x');
}

TEST(Menu, EnterOnEndeEndsTheProgramAtOnceInTextModeAndSilence) {
  TitleRun run;
  run.TypeAfterFrame(3, {test::kCursorLeft, test::kEnterKey});
  EXPECT_EQ(run.Run(), 0);
  // Frame 6 read Enter and did not finish.
  ASSERT_EQ(run.frames.size(), 5u);
  EXPECT_EQ(run.frames.back().Highlight, 3);
  // The tune was still sounding after frame 5, so the silence below comes with the program's end.
  EXPECT_NE(run.frames.back().SpeakerHz, 0);
  EXPECT_EQ(run.T().machine.SpeakerHz, 0);
  EXPECT_EQ(run.T().backend.SpeakerLog().back().Hz, 0);
  EXPECT_FALSE(run.T().machine.GraphicsOpen);
  EXPECT_FALSE(run.T().backend.DisplayOpen());
}

// The whole program: what the console shows, the exit code, the loops that
// ran and the level messages seen on the screen.
struct WholeRun {
  int Code;
  std::string Console;
  std::set<std::string> Loops;
  std::set<int16_t> LevelMessages;
};

WholeRun RunWholeProgram(std::vector<HeadlessBackend::TimedKeystroke> keys) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  HeadlessBackend::Options options;
  options.Keys = std::move(keys);
  test::TestMachine t(options, Machine::kDefaultHeapBytes, false);
  WholeRun run{};
  test::FrameHook hook([&](const char* loop, int16_t frame) {
    run.Loops.insert(loop);
    if (std::string_view(loop) != "pause" || frame != 1) return;
    const std::string message = "*** Teil " + std::to_string(GameState.Part) + " fertig ***";
    const TextMask text = TextMask().Add(128, 98, 2, message);
    bool shown = true;
    for (int y = 98; y < 114; ++y) {
      for (int x = 128; x < 128 + 16 * static_cast<int>(message.size()); ++x) {
        // Just the pixels of the letters must have colour 11; the gaps between them are not
        // checked. At size 2 a cell is 16 by 16, so the 21 characters for part 1 cover x 128 to
        // 463.
        if (text(x, y) && t.Pixel(x, y) != 11) shown = false;
      }
    }
    if (shown) run.LevelMessages.insert(GameState.Part);
  });
  run.Code = RunProgram(t.machine);
  run.Console = t.console;
  return run;
}

// The console must hold this and nothing else, so a runtime error message, which is written there
// too, would fail the tests.
const std::string kBanner =
    "\nKNOPFWERKE Software & CO.\n(C) 1991 Knopfwerke. Alle Rechte vorbehalten.\n\n";

TEST(Program, EnterThenEscInLevel1PlaysBothLevelsToTheEnd) {
  // A single Esc is typed, yet the messages of both levels must appear, so level 2 has to reach
  // its end without a key.
  const WholeRun run = RunWholeProgram({{1000, test::kEnterKey}, {40000, test::kEscKey}});
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Console, kBanner);
  for (const char* loop :
       {"menu", "start-dots", "start-glide", "start-join", "start-sink", "level"}) {
    EXPECT_TRUE(run.Loops.count(loop)) << loop;
  }
  EXPECT_EQ(run.LevelMessages, (std::set<int16_t>{1, 2}));
}

TEST(Program, EndeFromTheMenuEndsAtOnce) {
  // Each cursor right moves one entry, from 1 to 2 to 3, so Enter falls on Ende and no loop but
  // the menu runs.
  const WholeRun run = RunWholeProgram(
      {{100, test::kCursorRight}, {300, test::kCursorRight}, {500, test::kEnterKey}});
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Console, kBanner);
  EXPECT_EQ(run.Loops, (std::set<std::string>{"menu"}));
}

}  // namespace
}  // namespace wellenfloh
