/*
 * Checks the game's shared state after a frame and keeps the first broken rule as text. FrameEnded
 * notes the loop, tests the object and shot counts in any loop and the player's values only in
 * play loops, then compares the free heap with the capacity less the resident blocks.
 */
#include "reliability/game_watch.h"

#include <cstring>

#include "core/boss_shots.h"
#include "core/game_state.h"
#include "core/sprite_table.h"
#include "pc/graphics.h"
#include "pc/image_block.h"
#include "pc/services.h"

namespace wellenfloh::test {
namespace {

// The loops of the game proper; before them the title uses the play record
// for its own ends (the swimmer's x in PlayerY) or not at all.
bool IsPlayLoop(const char* loop) {
  for (const char* name : {"level", "drain", "rise", "fight", "pause"}) {
    if (std::strcmp(loop, name) == 0) return true;
  }
  return false;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

std::string Value(const char* name, int32_t value) {
  return std::string(name) + " = " + std::to_string(value);
}

}  // namespace

// Sums the catalogue sizes, so the files on disk do not affect the result.
uint32_t ResidentHeapBytes() {
  uint32_t sprites = 0;
  for (const SpriteFile& file : kSpriteFiles) sprites += file.Bytes;
  return sprites + kGraphicsDriverBytes + kGraphicsWorkBufferBytes;
}

// The rectangle (150, 108) to (460, 150).
uint32_t StartBoxBytes() { return static_cast<uint32_t>(ImageBlockBytes(311, 43)); }

GameWatch::GameWatch(Machine& machine) : machine_(machine) {}

void GameWatch::Fail(const char* loop, int16_t frame, const std::string& what) {
  if (!failure_.empty()) return;
  failure_ = "frame " + std::to_string(frame) + " of loop \"" + loop + "\" (frame " +
             std::to_string(frames_) + " of the run): " + what;
}

void GameWatch::FrameEnded(const char* loop, int16_t frame) {
  // Counted before the checks, so a failure in the very first frame reads "frame 1 of the run".
  ++frames_;
  loops_.insert(loop);
  const GameStateRecord& g = GameState;
  const bool play = IsPlayLoop(loop);
  if (play && g.Part > highestPart_) highestPart_ = g.Part;

  if (!InRange(g.ObjectCount, 0, kMaxObjects))
    Fail(loop, frame, Value("ObjectCount", g.ObjectCount));
  if (!InRange(g.ShotCount, 0, kMaxShots)) Fail(loop, frame, Value("ShotCount", g.ShotCount));
  // The pointer is null until BossShotsLive hands over a table.
  if (play && bossShots_ != nullptr) {
    const int16_t count = bossShots_->BossShotCount;
    if (!InRange(count, 0, kMaxBossShots)) Fail(loop, frame, Value("BossShotCount", count));
  }
  if (play) {
    // Columns lie 50 apart: 0, 50, up to 500.
    if (!InRange(g.PlayerX, 0, 500) || g.PlayerX % 50 != 0)
      Fail(loop, frame, Value("PlayerX", g.PlayerX));
    // Rows start at 10 and lie 20 apart, up to 150. A PlayerY of 25 is in range but fails, as 15 %
    // 20 is not 0.
    if (!InRange(g.PlayerY, 10, 150) || (g.PlayerY - 10) % 20 != 0) {
      Fail(loop, frame, Value("PlayerY", g.PlayerY));
    }
    if (!InRange(g.Speed, 1, 30)) Fail(loop, frame, Value("Speed", g.Speed));
    if (!InRange(g.Ammo, 0, 10)) Fail(loop, frame, Value("Ammo", g.Ammo));
  }

  // Between frames no save-under block is alive, except the start box copy
  // through the frames in which it sinks.
  int64_t expected = int64_t{machine_.Memory.Capacity()} - ResidentHeapBytes();
  if (std::strcmp(loop, "start-sink") == 0) expected -= StartBoxBytes();
  // The match must be exact, since too much free heap is as wrong as too little. The 64-bit sum
  // lets a capacity below the resident size go negative instead of wrapping.
  if (FreeMemory() != expected) {
    Fail(loop, frame,
         "free heap " + std::to_string(FreeMemory()) + ", expected " + std::to_string(expected));
  }
}

}  // namespace wellenfloh::test
