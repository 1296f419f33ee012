#include "play/level_sequence.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_state.h"
#include "core/keys.h"
#include "machines/headless/headless_backend.h"
#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/screen.h"
#include "startup/startup.h"
#include "support/frame_hook.h"
#include "support/test_machine.h"
#include "timing/background_tune.h"

namespace wellenfloh {
namespace {

constexpr uint8_t kWater = 9;
constexpr uint8_t kBand = 1;

struct LoopRun {
  std::string Name;
  int16_t Part;  // the level it belongs to
  int16_t Frames;
  bool operator==(const LoopRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LoopRun& r) {
  return out << r.Name << "(" << r.Part << ")x" << r.Frames;
}

bool IsPlayLoop(const std::string& loop) {
  return loop == "level" || loop == "drain" || loop == "rise" || loop == "fight" || loop == "pause";
}

// A whole program run from the menu's "Spielbeginn" to its end, with the play
// loops it went through. act is told of the end of every play frame and may
// type keys or look at the machine.
struct GameRun {
  using Act = std::function<void(Machine&, const std::string& loop, int16_t frame)>;

  explicit GameRun(const Act& act = {}) {
    test::TempDir dir;
    for (int slot = 0; slot < kSpriteCount; ++slot) {
      dir.Write(kSpriteFiles[slot].Name, test::PlainSprite(slot, test::PlainSpriteColor(slot)));
    }
    HeadlessBackend::Options options;
    options.Keys = {{0, {13, scan::Enter}}};
    options.UntilMs = 30LL * 60 * 1000;  // a run that hangs ends here
    HeadlessBackend backend(options);
    Machine machine(backend);
    machine.Console = [](std::string_view) {};
    test::FrameHook hook([&](const char* loop, int16_t frame) {
      const std::string name = loop;
      if (!IsPlayLoop(name)) return;
      if (frame == 1) Loops.push_back({name, GameState.Part, 0});
      Loops.back().Frames = frame;
      if (act) act(machine, name, frame);
    });
    Code = RunProgram(machine);
    Final = machine.Display.Pages[0];
    FinalSpeakerHz = machine.SpeakerHz;
  }

  int Code = -1;
  std::vector<LoopRun> Loops;
  Screen::Page Final{};
  uint16_t FinalSpeakerHz = 0;
};

void Type(Machine& m, uint8_t character, int times = 1) {
  for (int i = 0; i < times; ++i) m.Keyboard.Push({character, 0});
}

// Where a message drawn at (x, y) shows: its cyan shadow there and the
// light cyan text 2 pixels up and left, over whatever the screen held.
std::string MessageMismatch(const Screen::Page& screen, int16_t x, int16_t y,
                            std::string_view text) {
  test::TestMachine reference;
  SetTextStyle(DefaultFont, HorizDir, 2);
  SetColor(3);
  OutTextXY(x, y, text);
  SetColor(11);
  OutTextXY(x - 2, y - 2, text);
  int painted = 0;
  for (int py = 0; py < kScreenHeight; ++py) {
    for (int px = 0; px < kScreenWidth; ++px) {
      const uint8_t want = reference.Pixel(px, py);
      if (want == 0) continue;
      ++painted;
      if (screen[py][px] != want) {
        return "(" + std::to_string(px) + ", " + std::to_string(py) + ") is " +
               std::to_string(screen[py][px]) + ", not " + std::to_string(want);
      }
    }
  }
  return painted > 0 ? "" : "nothing to compare";
}

// The speaker as TuneStep(n) leaves it.
uint16_t TuneHz(int16_t n) {
  test::TestMachine scratch;
  TuneStep(n);
  return scratch.machine.SpeakerHz;
}

bool AllWater(const Screen::Page& screen) {
  for (const auto& row : screen) {
    for (uint8_t c : row) {
      if (c != kWater) return false;
    }
  }
  return true;
}

constexpr auto kLevel1Done = Cp437("*** Teil 1 fertig ***");
constexpr auto kLevel2Done = Cp437("*** Teil 2 fertig ***");
constexpr auto kGameOver = Cp437("*** GAME OVER ***");

// No fish lost, no Esc: both levels in full, the dragon beaten between them.
TEST(PlayGame, AWholeGameRunsBothLevelsAndTheDragon) {
  std::map<std::string, Screen::Page> shots;
  std::vector<uint16_t> pauseHz;
  GameStateRecord levelOneStart{}, levelTwoStart{};
  const GameRun run([&](Machine& m, const std::string& loop, int16_t frame) {
    // Fish lost to the reef are given back, so the levels run out their time.
    if (loop == "level" || loop == "drain") GameState.Lives = 3;
    if (loop == "level" && frame == 1)
      (GameState.Part == 1 ? levelOneStart : levelTwoStart) = GameState;
    if (loop == "level" && frame == 1 && GameState.Part == 2) shots["level 2"] = m.Display.Pages[0];
    // The fish climbs to the second row right of the dragon's line and
    // fires five times.
    if (loop == "rise" && frame == 1) {
      Type(m, 'M', 7);
      Type(m, 'H');
    }
    if (loop == "fight" && frame == 1) Type(m, ' ', 5);
    if (loop == "pause") {
      if (GameState.Part == 1) pauseHz.push_back(m.SpeakerHz);
      if (frame == 1) shots["pause " + std::to_string(GameState.Part)] = m.Display.Pages[0];
    }
  });
  EXPECT_EQ(run.Code, 0);
  ASSERT_GE(run.Loops.size(), 2u);
  const std::vector<LoopRun> want = {
      {"level", 1, 500}, {"drain", 1, run.Loops[1].Frames},
      {"rise", 1, 80},   {"fight", 1, 6},
      {"pause", 1, 43},  {"level", 2, 500},
      {"pause", 2, 43},
  };
  EXPECT_EQ(run.Loops, want);

  // The first object step takes the title's scenery piece at x 0 and moves
  // nothing else.
  EXPECT_EQ(levelOneStart.ObjectCount, 5);
  EXPECT_EQ(levelOneStart.Objects[1].X, 60);
  EXPECT_EQ(levelOneStart.Objects[5].X, 570);
  EXPECT_EQ(levelOneStart.Speed, 10);
  EXPECT_EQ(levelOneStart.BossY, 500);

  EXPECT_EQ(MessageMismatch(shots["pause 1"], 130, 100, kLevel1Done), "");
  EXPECT_EQ(MessageMismatch(shots["pause 2"], 130, 100, kLevel2Done), "");
  ASSERT_EQ(pauseHz.size(), 43u);
  for (int16_t k = 1; k <= 43; ++k) EXPECT_EQ(pauseHz[k - 1], TuneHz(k)) << k;

  // Level 2 starts on water with the status line and the fish, an empty reef
  // but for what spawned in its first frame, and the leftover ammunition.
  EXPECT_EQ(levelTwoStart.BossX, 1000);
  EXPECT_EQ(levelTwoStart.BossY, 1000);
  EXPECT_EQ(levelTwoStart.Ammo, 5);
  EXPECT_EQ(levelTwoStart.PlayerX, 350);
  EXPECT_EQ(levelTwoStart.PlayerY, 30);
  EXPECT_LE(levelTwoStart.ObjectCount, 1);
  const Screen::Page& two = shots["level 2"];
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < 600; ++x) {
      const bool band = y <= 8;
      const bool fish = x >= 350 && x <= 453 && y >= 30 && y <= 77;
      if (band && two[y][x] != kBand && two[y][x] != 13) FAIL() << "band at " << x << "," << y;
      if (fish && two[y][x] != test::PlainSpriteColor(Spr01)) FAIL() << "fish at " << x << "," << y;
      if (!band && !fish && two[y][x] != kWater) FAIL() << "water at " << x << "," << y;
    }
  }

  EXPECT_TRUE(AllWater(run.Final));
  EXPECT_EQ(run.FinalSpeakerHz, 0);
}

TEST(PlayGame, LosingEveryFishEndsInGameOverOverThePlayScene) {
  Screen::Page over{};
  int16_t lives = 0;
  const GameRun run([&](Machine& m, const std::string& loop, int16_t frame) {
    // Down into the scenery's way.
    if (loop == "level" && frame == 1) Type(m, 'P', 5);
    if (loop == "pause" && frame == 1) {
      over = m.Display.Pages[0];
      lives = GameState.Lives;
    }
  });
  EXPECT_EQ(run.Code, 0);
  ASSERT_EQ(run.Loops.size(), 2u);
  EXPECT_EQ(run.Loops[0].Name, "level");
  EXPECT_LT(run.Loops[0].Frames, 500);
  EXPECT_EQ(run.Loops[1], (LoopRun{"pause", 1, 43}));
  EXPECT_LE(lives, 0);
  EXPECT_EQ(MessageMismatch(over, 180, 100, kGameOver), "");
  EXPECT_EQ(over[0][0], kBand);  // nothing cleared
  EXPECT_FALSE(AllWater(run.Final));
  EXPECT_EQ(run.FinalSpeakerHz, 0);
}

// Several hits in one frame take the count below zero; any count of 0 or
// less ends the game, in either level.
TEST(PlayGame, NoFishLeftIsZeroOrLess) {
  struct Case {
    int16_t Part, Lives;
  };
  for (const Case c : {Case{1, 0}, Case{1, -1}, Case{2, 0}, Case{2, -1}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.Part << ", " << c.Lives << " fish");
    const GameRun run([&](Machine& m, const std::string& loop, int16_t frame) {
      if (c.Part == 2 && loop == "level" && frame == 1 && GameState.Part == 1) Type(m, kKeyEsc);
      // Another key replaces the Esc, so level 2 runs on.
      if (loop == "pause" && frame == 1) Type(m, 'x');
      if (loop == "level" && frame == 3 && GameState.Part == c.Part) GameState.Lives = c.Lives;
    });
    EXPECT_EQ(run.Code, 0);
    ASSERT_GE(run.Loops.size(), 2u);
    EXPECT_EQ(run.Loops[run.Loops.size() - 2], (LoopRun{"level", c.Part, 3}));
    EXPECT_EQ(run.Loops.back(), (LoopRun{"pause", c.Part, 43}));
  }
}

TEST(PlayGame, EscInLevelOneShortensEverythingAndEndsWithoutGameOver) {
  std::map<int16_t, Screen::Page> messages;
  const GameRun run([&](Machine& m, const std::string& loop, int16_t frame) {
    if (loop == "level" && frame == 5) Type(m, kKeyEsc);
    if (loop == "pause" && frame == 1) messages[GameState.Part] = m.Display.Pages[0];
  });
  EXPECT_EQ(run.Code, 0);
  ASSERT_EQ(run.Loops.size(), 7u);
  const std::vector<LoopRun> want = {
      {"level", 1, 6},  {"drain", 1, run.Loops[1].Frames},
      {"rise", 1, 80},  {"fight", 1, 1},
      {"pause", 1, 43}, {"level", 2, 1},
      {"pause", 2, 43},
  };
  EXPECT_EQ(run.Loops, want);
  EXPECT_EQ(MessageMismatch(messages[1], 130, 100, kLevel1Done), "");
  EXPECT_EQ(MessageMismatch(messages[2], 130, 100, kLevel2Done), "");
  // The dragon was wiped out as after a win.
  for (int y = 30; y < kScreenHeight; ++y) EXPECT_EQ(messages[1][y][639], kWater) << y;
  EXPECT_TRUE(AllWater(run.Final));
}

}  // namespace
}  // namespace wellenfloh
