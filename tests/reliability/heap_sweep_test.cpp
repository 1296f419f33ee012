// The program on machines with every amount of free memory from none to
// what a whole game needs: it ends with the memory message, with the
// run-time's heap error, with the graphics library's line, or it plays; it
// never crashes and never ends with another code.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/game_state.h"
#include "core/sprite_table.h"
#include "pc/graphics.h"
#include "reliability/game_watch.h"
#include "reliability/headless_runs.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

const std::string kBanner =
    "\nKNOPFWERKE Software & CO.\n(C) 1991 Knopfwerke. Alle Rechte vorbehalten.\n\n";
const std::string kNoMemory =
    "\nFehler: Zu wenig Arbeitsspeicher !!!\n"
    "Das Spiel benötigt ca. 45K Speicher zusätzlich seiner Programmgröße ...\n\n";
const std::string kNoGraphics = "BGI Error: Graphics not initialized (use InitGraph)\n";
const std::string kHeapError = "Runtime error 203 at ";

// What the program takes from the heap, in the order it takes it.
constexpr uint32_t kMemoryCheck = 45000;
constexpr uint32_t kInfoBoxBytes = 20610;  // (100, 75) to (500, 175)
constexpr uint32_t kScoreTextBytes = 500;

uint32_t SpritesUpTo(int slots) {
  uint32_t sum = 0;
  for (int s = 0; s < slots; ++s) sum += kSpriteFiles[s].Bytes;
  return sum;
}

enum class Ending { NoMemoryMessage, HeapError, GraphicsError, Plays };

// The ending a heap of capacity bytes must give, from the thresholds alone.
Ending Expected(uint32_t capacity, bool opensInfoBox) {
  const uint32_t resident = test::ResidentHeapBytes();
  if (capacity < kMemoryCheck) return Ending::NoMemoryMessage;
  if (capacity < SpritesUpTo(kSpriteCount)) return Ending::HeapError;
  if (capacity < resident) return Ending::GraphicsError;
  if (opensInfoBox && capacity < resident + kInfoBoxBytes) return Ending::HeapError;
  if (capacity < resident + test::StartBoxBytes()) return Ending::HeapError;
  return Ending::Plays;
}

void ExpectEnding(const test::WatchedRun& run, Ending ending, uint32_t capacity) {
  switch (ending) {
    case Ending::NoMemoryMessage:
      EXPECT_EQ(run.Code, 0);
      EXPECT_EQ(run.Console, kBanner + kNoMemory);
      break;
    case Ending::HeapError: {
      EXPECT_EQ(run.Code, 203);
      const size_t lastLine = run.Console.rfind('\n', run.Console.size() - 2) + 1;
      EXPECT_EQ(run.Console.compare(lastLine, kHeapError.size(), kHeapError), 0) << run.Console;
      break;
    }
    case Ending::GraphicsError:
      EXPECT_EQ(run.Code, 1);
      EXPECT_EQ(run.Console, kBanner + kNoGraphics);
      break;
    case Ending::Plays:
      EXPECT_EQ(run.Code, 0);
      EXPECT_EQ(run.Console, kBanner);
      EXPECT_EQ(run.HighestPart, 2);
      break;
  }
  EXPECT_EQ(run.Failure, "");
  // A sprite is in the table exactly when the heap had room for it and the
  // ones before it.
  if (capacity >= kMemoryCheck) {
    for (int slot = 0; slot < kSpriteCount; ++slot) {
      EXPECT_EQ(SpriteTable.Slots[slot].Size != 0, SpritesUpTo(slot + 1) <= capacity)
          << "slot " << slot;
    }
  }
}

// Every 256 bytes, and each threshold and the byte below it.
std::set<uint32_t> Capacities(std::initializer_list<uint32_t> saveUnders) {
  const uint32_t resident = test::ResidentHeapBytes();
  std::set<uint32_t> capacities;
  for (uint32_t c = 0; c <= resident + kInfoBoxBytes + 1024; c += 256) capacities.insert(c);
  std::set<uint32_t> thresholds = {kMemoryCheck, SpritesUpTo(kSpriteCount) + kGraphicsDriverBytes,
                                   resident};
  for (int slots = 1; slots <= kSpriteCount; ++slots) thresholds.insert(SpritesUpTo(slots));
  for (uint32_t bytes : saveUnders) thresholds.insert(resident + bytes);
  for (uint32_t t : thresholds) capacities.insert({t - 1, t});
  return capacities;
}

TEST(HeapSweep, WithTheInformationBox) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  for (uint32_t capacity : Capacities({kInfoBoxBytes})) {
    SCOPED_TRACE("heap of " + std::to_string(capacity) + " bytes");
    test::RunSettings settings;
    settings.HeapBytes = capacity;
    ExpectEnding(test::RunWatched(test::KeyScript(test::kShortGameScript), settings),
                 Expected(capacity, true), capacity);
  }
}

// Straight from the menu to the start, so that the start box is the largest
// block the title takes.
TEST(HeapSweep, StraightToTheGame) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  for (uint32_t capacity : Capacities({test::StartBoxBytes()})) {
    SCOPED_TRACE("heap of " + std::to_string(capacity) + " bytes");
    test::RunSettings settings;
    settings.HeapBytes = capacity;
    ExpectEnding(test::RunWatched(test::KeyScript("1000:Enter 40000:Esc"), settings),
                 Expected(capacity, false), capacity);
  }
}

// The score text's save-under block is smaller than the start box, so only
// a game without the title meets its threshold. The fish waits at the right
// edge, where new things enter, in a row the reef's pictures pass below.
TEST(HeapSweep, TheScoreTextOfTheFirstMeal) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  std::string script;
  for (int step = 1; step <= 10; ++step) script += std::to_string(200 * step) + ":M ";
  for (int step = 1; step <= 4; ++step) script += std::to_string(2000 + 200 * step) + ":P ";
  script += "60000:Esc";
  const uint32_t resident = test::ResidentHeapBytes();
  test::RunSettings settings;
  settings.PlayOnly = true;

  settings.HeapBytes = resident + kScoreTextBytes;
  const auto fed = test::RunWatched(test::KeyScript(script), settings);
  EXPECT_EQ(fed.Code, 0);
  EXPECT_EQ(fed.Failure, "");
  ASSERT_GT(GameState.Score, 0) << "the fish must eat something for this test";

  settings.HeapBytes = resident + kScoreTextBytes - 1;
  const auto starved = test::RunWatched(test::KeyScript(script), settings);
  EXPECT_EQ(starved.Code, 203);
  EXPECT_NE(starved.Console.find(kHeapError), std::string::npos);
  EXPECT_EQ(GameState.Score, 0);
}

}  // namespace
}  // namespace wellenfloh
