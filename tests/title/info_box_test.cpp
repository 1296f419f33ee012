/*
 * Tests the information box called directly and opened from the running title menu. ShowInfoBox
 * returns only after a key, so the open box is inspected from callbacks timed before the closing
 * key and compared with InfoBoxPixel. The title tests steer a TitleRun with keystrokes and read
 * its frame records. Free heap must drop by one saved copy while the box is open and come back
 * afterwards.
 */
#include "title/info_box.h"

#include <gtest/gtest.h>

#include <string>

#include "title/title_fixture.h"

namespace wellenfloh {
namespace {

using test::FrameRecord;
using test::Mismatch;
using test::TestMachine;
using test::TextMask;
using test::TitleRun;

// The copy of what the box covers, x 100 to 500 and y 75 to 175: 401 pixels take 51 bytes a plane
// row, times 4 planes and 101 rows is 20604, plus 6 bytes of header.
constexpr uint16_t kInfoSaveBytes = 20610;

// The box as it waits for its key; the umlauts and the sharp s are the
// code page 437 characters 84h, 81h and E1h.
uint8_t InfoBoxPixel(int x, int y) {
  struct Row {
    int y;
    uint8_t color;
    const char* text;
  };
  // The last text is split after the escape for 81h because a hex escape runs on while hex digits
  // follow, and the c of the next part is one.
  static const Row rows[] = {
      {80, 12, "WELLENFLOH - Information"},
      {90, 15, "Ein spannendes Unterwasserspiel."},
      {100, 15, "Als Fisch ist es Ihre Aufgabe, durch das"},
      {110, 15, "gef\x84hrliche Korallenriff zu schwimmen !"},
      {120, 15, "Achten Sie dabei auf Meeresungeheuer und"},
      {130, 15, "vermeiden Sie den Kontakt mit Schlingpflanzen !"},
      {140, 15, "Indem Sie Quallen und anderes fressen,"},
      {150, 15, "erreichen Sie Punkte ! - Viel Spa\xE1 !!!"},
      {162, 14,
       "Taste dr\x81"
       "cken..."},
  };
  static const std::vector<TextMask> masks = [] {
    std::vector<TextMask> out;
    for (const Row& row : rows) out.push_back(TextMask().Add(120, row.y, 1, row.text));
    return out;
  }();
  for (size_t i = 0; i < masks.size(); ++i) {
    if (masks[i](x, y)) return rows[i].color;
  }
  return 1;
}

// Neighbours differ by 7 or 8 along a row and by 3 down a column (mod 16), so a picture put back
// one pixel off is noticed.
uint8_t Pattern(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3 + x / 5) % 16); }

TEST(InfoBox, ShowsEveryLineInSilenceAndPutsThePictureBack) {
  HeadlessBackend::Options options;
  options.Keys = {{100, test::Typed('x')}};
  TestMachine t(options);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) t.machine.Display.Pages[0][y][x] = Pattern(x, y);
  }
  Sound(391);
  const int32_t freeBefore = FreeMemory();
  bool looked = false;
  // Runs at 50 ms, inside the wait for the key of 100 ms; looked proves that it ran.
  t.backend.At(50, [&] {
    looked = true;
    EXPECT_EQ(Mismatch(t, 100, 75, 500, 175, InfoBoxPixel), "");
    EXPECT_EQ(Mismatch(t, 0, 0, 639, 74, Pattern), "") << "nothing outside the box";
    EXPECT_EQ(Mismatch(t, 501, 75, 639, 175, Pattern), "");
    EXPECT_EQ(t.machine.SpeakerHz, 0);
    EXPECT_EQ(freeBefore - FreeMemory(), kInfoSaveBytes);
  });

  ShowInfoBox();

  EXPECT_TRUE(looked);
  EXPECT_EQ(t.backend.NowMicros(), 100000) << "it waited for the key";
  EXPECT_EQ(GameState.LastKey, 'x');
  EXPECT_EQ(Mismatch(t, 0, 0, 639, 199, Pattern), "");
  EXPECT_EQ(FreeMemory(), freeBefore);
  EXPECT_EQ(t.machine.SpeakerHz, 0);
  EXPECT_EQ(t.machine.DrawColor, 14);
  EXPECT_EQ(t.machine.FillColor, 1);
  EXPECT_EQ(t.machine.TextSize, 1);
}

TEST(InfoBox, AWaitingKeyClosesItAtOnceAndOnlyOneCharacterIsRead) {
  TestMachine t;
  // A cursor key yields two characters, a zero and then its scan code, here K. The box takes the
  // zero and leaves the K for its caller.
  t.machine.Keyboard.Push(test::kCursorLeft);
  ShowInfoBox();
  EXPECT_EQ(t.backend.NowMicros(), 0);
  EXPECT_EQ(GameState.LastKey, 0);
  ASSERT_TRUE(t.machine.Keyboard.HasCharacter());
  EXPECT_EQ(t.machine.Keyboard.TakeCharacter(), 'K');
}

TEST(InfoBox, AHeapWithoutRoomForTheCopyIsRuntimeError203) {
  // One byte too few for the driver, its work buffer and the copy. With x already typed, a box
  // that opened all the same would close and leave code at -1.
  TestMachine t({}, kGraphicsDriverBytes + kGraphicsWorkBufferBytes + kInfoSaveBytes - 1);
  t.machine.Keyboard.Push(test::Typed('x'));
  int code = -1;
  try {
    ShowInfoBox();
  } catch (const ProgramEnd& end) {
    code = end.Code;
  }
  EXPECT_EQ(code, 203);
  EXPECT_EQ(t.console.rfind("Runtime error 203 at ", 0), 0u);
}

// Right and Enter typed during frame 3 open the box in frame 6; it waits for
// the key typed at 5 s.
TitleRun& OpenTheBoxInFrame6(TitleRun& run) {
  // Frame 4 reads the zero of the cursor key, frame 5 its M, which moves the highlight to entry 2,
  // and frame 6 reads Enter.
  run.TypeAfterFrame(3, {test::kCursorRight, test::kEnterKey});
  return run;
}

TEST(InfoBox, TheKeyThatClosesItMovesTheHighlightOnlyAsACursorKey) {
  using test::Typed;
  struct Case {
    const char* what;
    Keystroke closing;
    const char* highlights;  // frames 6 to 8
    uint8_t lastKey;         // after frame 8
  };
  // The box uses up one character, and the menu does not act on it. After cursor left, frame 7
  // still reads the K and goes from entry 2 to 1 ("211"), while a typed K is gone with the box.
  const Case cases[] = {
      {"cursor left", test::kCursorLeft, "211", 0},
      {"cursor right", test::kCursorRight, "233", 0},
      {"cursor up leaves its character", test::kCursorUp, "222", 'H'},
      {"a capital K is dropped", Typed('K'), "222", 0},
      {"Enter does not open the box again", test::kEnterKey, "222", 0},
      {"any other key", Typed('x'), "222", 0},
  };
  for (const Case& c : cases) {
    HeadlessBackend::Options options;
    options.Keys = {{5000, c.closing}};
    TitleRun run(options);
    OpenTheBoxInFrame6(run);
    bool looked = false;
    run.T().backend.At(3000, [&] {
      looked = true;
      EXPECT_EQ(Mismatch(run.T(), 100, 75, 500, 175, InfoBoxPixel), "") << c.what;
      EXPECT_EQ(run.T().machine.SpeakerHz, 0) << c.what;
      // Frame 6 is not recorded until it ends, so the last record here is frame 5, from before the
      // box.
      EXPECT_EQ(run.frames.back().FreeHeap - run.T().machine.Memory.FreeTotal(), kInfoSaveBytes);
    });
    run.StopAfterFrame(8);
    ASSERT_EQ(run.Run(), TitleRun::kStopped) << c.what;
    EXPECT_TRUE(looked) << c.what;
    std::string highlights;
    for (int n = 6; n <= 8; ++n) highlights += static_cast<char>('0' + run.frames[n - 1].Highlight);
    EXPECT_EQ(highlights, c.highlights) << c.what;
    EXPECT_EQ(run.frames[7].LastKey, c.lastKey) << c.what;
    // The frame that showed the box ends with the key; the heap has its block back.
    EXPECT_LT(run.frames[5].Ms - 5000, 1.0) << c.what;
    EXPECT_EQ(run.frames[5].FreeHeap, run.frames[4].FreeHeap) << c.what;
  }
}

TEST(InfoBox, TheTitleComesBackBitForBitSwimmerIncluded) {
  // The same menu frames with and without the box in frame 6, when part of
  // the swimmer lies inside the box.
  const auto pageAfterFrames = [](bool openBox) {
    HeadlessBackend::Options options;
    options.Keys = {{5000, test::Typed('x')}};
    TitleRun run(options);
    if (openBox) {
      OpenTheBoxInFrame6(run);
    } else {
      // The y takes the place of Enter: frame 6 reads a key in both runs, but this one does
      // nothing, so highlight and swimmer agree.
      run.TypeAfterFrame(3, {test::kCursorRight, test::Typed('y')});
    }
    std::vector<Screen::Page> pages;
    run.OnFrame = [&](const FrameRecord& f) {
      if (f.Number >= 6) pages.push_back(run.T().machine.Display.Pages[0]);
    };
    run.StopAfterFrame(8);
    EXPECT_EQ(run.Run(), TitleRun::kStopped);
    // 1 + 3 * 6 = 19: the swimmer, 104 pixels wide and reaching down to y 97, overlaps the box,
    // which starts at x 100, y 75.
    EXPECT_EQ(run.frames[5].SwimmerX, 19);
    return pages;
  };
  const auto withBox = pageAfterFrames(true), withoutBox = pageAfterFrames(false);
  ASSERT_EQ(withBox.size(), 3u);
  EXPECT_TRUE(withBox == withoutBox);
}

}  // namespace
}  // namespace wellenfloh
