#include "title/start_animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/title_fixture.h"

namespace wellenfloh {
namespace {

using test::FrameRecord;
using test::kCornerColor;
using test::kReefColor;
using test::kWater;
using test::MarkAt;
using test::Mismatch;
using test::TestMachine;
using test::TextMask;
using test::TitleRun;

constexpr uint32_t kStartBoxBytes = 6714;

// The name box once it announces the level.
uint8_t StartBoxPixel(int x, int y) {
  static const TextMask text = TextMask().Add(210, 120, 2, "START TEIL 1");
  if (x == 150 || x == 460 || y == 110 || y == 150 || text(x, y)) return 11;
  return 3;
}

bool SwimmerFits(int x) { return x + 103 <= 639; }

// Enter during frame 3: the menu ends after frame 4 with the swimmer at 13,
// so the swimmer darts for 106 frames.
constexpr int kMenuFrames = 4, kDartFrames = 106;

TEST(StartAnimation, PhaseByPhase) {
  TitleRun run;
  run.TypeAfterFrame(3, {test::kEnterKey});
  // Keys typed during the animation wait for play.
  run.TypeAfterFrame(20, {test::Typed('a')});
  run.TypeAfterFrame(kMenuFrames + kDartFrames + 5, {test::kCursorUp});
  uint32_t heapBeforeSinking = 0;
  run.OnFrame = [&](const FrameRecord& f) {
    const TestMachine& t = run.T();
    const int k = f.LoopFrame;
    SCOPED_TRACE(f.Loop + " frame " + std::to_string(k));
    if (f.Loop != "menu") {
      EXPECT_EQ(f.LastKey, 0);
    }
    if (f.Loop == "start-dots") {
      if (k == 1) {
        EXPECT_EQ(Mismatch(t, 150, 110, 460, 150, StartBoxPixel), "");
        EXPECT_TRUE(t.AllPixels(170, 179, 442, 187, kWater)) << "the menu bar is gone";
      }
      EXPECT_EQ(f.SwimmerX, 13 + 5 * k);
      if (SwimmerFits(f.SwimmerX)) {
        EXPECT_TRUE(MarkAt(t, f.SwimmerX, 50));
      }
    } else if (f.Loop == "start-glide") {
      if (k == 1) {
        // The lettering and the last swimmer are wiped; the first stroke, at
        // x -1, leaves the title's corner picture alone.
        EXPECT_TRUE(t.AllPixels(132, 10, 505, 50, kWater));
        EXPECT_TRUE(t.AllPixels(run.frames[f.Number - 2].SwimmerX - 5, 54, 639, 100, kWater));
        EXPECT_TRUE(t.AllPixels(0, 30, 3, 40, kCornerColor));
      } else {
        EXPECT_TRUE(t.AllPixels(4 * k - 5, 2 * k + 28, 4 * k - 5, 2 * k + 38, kWater));
      }
      EXPECT_TRUE(MarkAt(t, 4 * k, 2 * k));
      EXPECT_TRUE(MarkAt(t, 510 - 4 * k, 2 * k));
    } else if (f.Loop == "start-join") {
      if (k == 1) {
        EXPECT_TRUE(t.AllPixels(115, 88, 115, 98, kWater)) << "the stroke after the last glide";
        EXPECT_EQ(t.Pixel(114, 90), kCornerColor);
      }
      EXPECT_TRUE(MarkAt(t, 116 + 3 * k, 58));
      EXPECT_TRUE(MarkAt(t, 394 - 3 * k, 58));
      heapBeforeSinking = f.FreeHeap;
    } else if (f.Loop == "start-sink") {
      const int c = 28 + k;
      EXPECT_TRUE(MarkAt(t, 158, 2 * c));
      EXPECT_TRUE(MarkAt(t, 348, 2 * c));
      // The copy of the box, whose outline starts two rows below its top.
      if (2 * c + 55 <= 199) {
        EXPECT_NE(t.Pixel(151, 2 * c + 53), 11);
        EXPECT_EQ(t.Pixel(151, 2 * c + 54), 11);
        EXPECT_EQ(t.Pixel(151, 2 * c + 55), 3);
      }
      EXPECT_EQ(heapBeforeSinking - f.FreeHeap, kStartBoxBytes);
    }
  };

  ASSERT_EQ(run.Run(), TitleRun::kReturned);

  EXPECT_EQ(run.Loop("menu").size(), 4u);
  EXPECT_EQ(run.Loop("start-dots").size(), 106u);
  EXPECT_EQ(run.Loop("start-glide").size(), 29u);
  EXPECT_EQ(run.Loop("start-join").size(), 14u);
  EXPECT_EQ(run.Loop("start-sink").size(), 47u);

  // The tune starts again in every phase.
  std::vector<int16_t> steps = test::Steps(1, kDartFrames);
  for (auto phase : {test::Steps(2, 30), test::Steps(1, 14), test::Steps(0, 46)}) {
    steps.insert(steps.end(), phase.begin(), phase.end());
  }
  const auto tones = test::TuneTones(run.frames[kMenuFrames - 1].SpeakerHz, steps);
  ASSERT_EQ(run.frames.size(), kMenuFrames + tones.size());
  for (size_t i = 0; i < tones.size(); ++i) {
    const FrameRecord& f = run.frames[kMenuFrames + i];
    ASSERT_EQ(f.Tones, tones[i]) << f.Loop << " frame " << f.LoopFrame << ", step " << steps[i];
  }

  // The scene play takes over.
  const TestMachine& t = run.T();
  EXPECT_EQ(t.machine.Memory.FreeTotal(), heapBeforeSinking);
  EXPECT_EQ(GameState.LastKey, 0);
  EXPECT_EQ(t.machine.Display.ActivePage, 0);
  EXPECT_EQ(t.machine.Display.VisualPage, 0);
  EXPECT_EQ(t.machine.FillColor, kWater);
  EXPECT_EQ(t.machine.DrawColor, kWater);
  EXPECT_EQ(t.machine.TextSize, 2);
  EXPECT_NE(t.machine.SpeakerHz, 0) << "the last note goes on into play";
  EXPECT_TRUE(MarkAt(t, 158, 150));
  EXPECT_TRUE(MarkAt(t, 348, 150));
  EXPECT_TRUE(t.AllPixels(0, 110, 123, 199, kReefColor));
  EXPECT_TRUE(t.AllPixels(510, 110, 633, 199, kReefColor));
  EXPECT_EQ(Mismatch(t, 0, 0, 639, 199,
                     [&](int x, int y) {
                       const uint8_t c = t.Pixel(x, y);
                       return c == 3 || c == 11 || c == 5 ? uint8_t{kWater} : c;
                     }),
            "")
      << "no lettering, box or menu bar is left";
  KeyboardBuffer& keys = run.T().machine.Keyboard;
  std::string waiting;
  while (keys.HasCharacter()) waiting += static_cast<char>(keys.TakeCharacter());
  EXPECT_EQ(waiting, std::string("a\0H", 3));
}

// The twenty dots a seed gives, as their rectangles' top-left corners, and
// the generator's state after them.
struct DotDraws {
  std::vector<std::pair<int, int>> Corners;
  uint32_t SeedAfter;
};

DotDraws Dots(uint32_t seed) {
  TestMachine scratch;
  scratch.machine.RandSeed = seed;
  DotDraws dots;
  for (int i = 0; i < 20; ++i) {
    const int rx = Random(400);
    const int ry = Random(40);
    dots.Corners.emplace_back(110 + rx, 10 + ry);
  }
  dots.SeedAfter = scratch.machine.RandSeed;
  return dots;
}

// The seed Randomize takes from the time of day `micros` after noon.
uint32_t SeedAt(int64_t micros) {
  HeadlessBackend::Options options;
  options.StartTimeOfDayMicros += micros;
  TestMachine scratch(options);
  Randomize();
  return scratch.machine.RandSeed;
}

TEST(StartAnimation, TheDotsOfAFrameComeFromItsOwnTimeOfDay) {
  TitleRun run;
  run.TypeAfterFrame(3, {test::kEnterKey});
  int checked = 0;
  run.OnFrame = [&](const FrameRecord& f) {
    if (f.Loop != "start-dots" || (f.LoopFrame > 3 && f.LoopFrame != kDartFrames)) return;
    const TestMachine& t = run.T();
    const uint32_t seedNow = t.machine.RandSeed;
    const double start = run.frames[f.Number - 2].Ms;
    // The frame's dots are the only draws of its frame: the generator stands
    // 40 draws past a seed taken from a time within the frame.
    for (int64_t ms10 = static_cast<int64_t>(start) / 10; ms10 * 10 <= f.Ms; ++ms10) {
      const DotDraws dots = Dots(SeedAt(ms10 * 10000));
      if (dots.SeedAfter != seedNow) continue;
      for (auto [x, y] : dots.Corners) {
        for (int dy = 0; dy < 3; ++dy) {
          for (int dx = 0; dx < 4; ++dx) {
            const bool underSwimmer = SwimmerFits(f.SwimmerX) && x + dx >= f.SwimmerX &&
                                      x + dx <= f.SwimmerX + 103 && y + dy >= 50;
            if (!underSwimmer) {
              EXPECT_EQ(t.Pixel(x + dx, y + dy), kWater) << f.LoopFrame;
            }
          }
        }
      }
      ++checked;
      return;
    }
    ADD_FAILURE() << "frame " << f.LoopFrame << " took no seed from its own time";
  };
  ASSERT_EQ(run.Run(), TitleRun::kReturned);
  EXPECT_EQ(checked, 4);
}

TEST(StartAnimation, TheSwimmerDartsFromWhereTheMenuLeftIt) {
  struct Case {
    int menuFrames;  // Enter read in the last of them
    int16_t swimmerX;
    size_t dartFrames;
  };
  const Case cases[] = {
      {1, 4, 108},
      {3, 10, 107},   // the swimmer reaches 540 and goes on once more
      {179, 538, 1},  // x 536 or more: one frame
      {180, 1, 108},  // wrapped in the menu's last frame
  };
  for (const Case& c : cases) {
    TitleRun run;
    if (c.menuFrames == 1) {
      run.T().machine.Keyboard.Push(test::kEnterKey);
    } else {
      run.TypeAfterFrame(c.menuFrames - 1, {test::kEnterKey});
    }
    run.StopAfterFrame(c.menuFrames + static_cast<int>(c.dartFrames) + 1);
    ASSERT_EQ(run.Run(), TitleRun::kStopped);
    const auto menu = run.Loop("menu");
    ASSERT_EQ(menu.size(), static_cast<size_t>(c.menuFrames));
    EXPECT_EQ(menu.back().SwimmerX, c.swimmerX);
    EXPECT_EQ(run.Loop("start-dots").size(), c.dartFrames) << "from x " << c.swimmerX;
    EXPECT_TRUE(run.T().AllPixels(132, 10, 505, 50, kWater)) << "the lettering is wiped";
  }
}

}  // namespace
}  // namespace wellenfloh
