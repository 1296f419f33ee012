#include "play/collisions.h"

#include <cstdlib>
#include <string>

#include "core/game_state.h"
#include "core/sprite_table.h"
#include "pc/graphics.h"
#include "pc/image_block.h"
#include "pc/services.h"
#include "play/object_field.h"
#include "play/status_line.h"

namespace wellenfloh {
namespace {

enum class Touching {
  Eaten,
  RefillsShots,  // eaten too, after the shots are refilled
  CostsAFish,
};

struct TouchRow {
  uint8_t Kind;
  // The touch box: (x, y) to (x + Width, y + Height).
  int16_t Width, Height;
  Touching Effect;
  int16_t Points;
};

constexpr TouchRow kTouches[] = {
    // kind  width height  effect                  points
    {'Q', 55, 45, Touching::Eaten, 100},    {'O', 120, 60, Touching::CostsAFish, 0},
    {'R', 95, 30, Touching::CostsAFish, 0}, {'S', 40, 20, Touching::RefillsShots, 25},
    {'1', 65, 90, Touching::CostsAFish, 0}, {'2', 60, 30, Touching::Eaten, 50},
    {'3', 80, 40, Touching::Eaten, 500},    {'C', 50, 30, Touching::Eaten, 100},
    {'E', 80, 20, Touching::CostsAFish, 0}, {'W', 50, 40, Touching::Eaten, 200},
    {'N', 90, 50, Touching::CostsAFish, 0},
};

// The fish's box: (PlayerX, PlayerY) to (PlayerX + 105, PlayerY + 45).
constexpr int16_t kPlayerBoxWidth = 105;
constexpr int16_t kPlayerBoxHeight = 45;

// Only objects whose x lies within this distance of PlayerX + 25 are tested.
constexpr int16_t kNearOffset = 25;
constexpr int16_t kNearDistance = 150;

// The dragon touches the fish when BossX < PlayerX + 100 and BossY < PlayerY.
constexpr int16_t kBossReach = 100;

// The score text "*points*" rises above the eaten object in ten steps of
// 2 pixels, each with the screen under it saved in a box of 41 x 9 pixels.
constexpr uint16_t kScoreSaveBytes = 500;
constexpr int16_t kScoreBoxWidth = 41;
constexpr int16_t kScoreBoxHeight = 9;
static_assert(ImageBlockBytes(kScoreBoxWidth, kScoreBoxHeight) <= kScoreSaveBytes);
constexpr size_t kScoreTextLength = 5;
constexpr int16_t kScoreTextColor = Blue;
constexpr int16_t kScoreSteps = 10;
constexpr int16_t kScoreRise = 2;
constexpr int16_t kScoreToneStep = 50;  // Hz, rising by this much each step
constexpr uint16_t kEffectToneMs = 50;

// The hit picture covers the fish 3 pixels right of and 4 below its corner.
constexpr int16_t kHitPictureDX = 3;
constexpr int16_t kHitPictureDY = 4;
constexpr int16_t kHitSweeps = 3;
constexpr int16_t kHitSweepTopHz = 500;
constexpr int16_t kHitSweepStepHz = 50;

// nullptr for a character that is no kind.
const TouchRow* FindTouch(uint8_t kind) {
  for (const TouchRow& row : kTouches) {
    if (row.Kind == kind) return &row;
  }
  return nullptr;
}

bool NearPlayer(int16_t x) { return std::abs(GameState.PlayerX + kNearOffset - x) < kNearDistance; }

// Whether object n touches the fish; if so it has been eaten or has cost a
// fish, and is gone from the table.
bool TouchObject(int16_t n) {
  const WorldObject object = GameState.Objects[n];
  if (!NearPlayer(object.X)) return false;
  const TouchRow* row = FindTouch(object.Kind);
  if (row == nullptr) return false;
  if (!PlayerOverlaps(object.X, object.Y, object.X + row->Width, object.Y + row->Height))
    return false;
  switch (row->Effect) {
    case Touching::RefillsShots:
      GameState.Ammo = kFullAmmo;
      [[fallthrough]];
    case Touching::Eaten:
      EatObject(n, row->Points);
      break;
    case Touching::CostsAFish:
      PlayerHit(n);
      break;
  }
  return true;
}

}  // namespace

bool PlayerOverlaps(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const auto inPlayerBox = [](int16_t x, int16_t y) {
    const GameStateRecord& g = GameState;
    return g.PlayerX <= x && x <= g.PlayerX + kPlayerBoxWidth && g.PlayerY <= y &&
           y <= g.PlayerY + kPlayerBoxHeight;
  };
  // Only the corners count: a box reaching across the fish without a corner
  // inside its box does not touch.
  return inPlayerBox(x1, y1) || inPlayerBox(x2, y1) || inPlayerBox(x1, y2) || inPlayerBox(x2, y2);
}

void CheckPlayerCollisions() {
  // A touched object is removed, and the next one moves into its index.
  int16_t n = 1;
  while (n <= GameState.ObjectCount) {
    if (!TouchObject(n)) ++n;
  }
  if (GameState.BossX < GameState.PlayerX + kBossReach && GameState.BossY < GameState.PlayerY) {
    PlayerHit(0);
  }
}

void EatObject(int16_t n, int16_t points) {
  const ImageBlock save = Allocate(kScoreSaveBytes);
  SetColor(kScoreTextColor);
  // Held in five characters, like every score the kinds give.
  const std::string text = ("*" + std::to_string(points) + "*").substr(0, kScoreTextLength);
  DrawPlayer();
  NoSound();
  const int16_t x = GameState.Objects[n].X;
  const int16_t y = GameState.Objects[n].Y;
  const ImageBlock under{save.Bytes, ImageSize(0, 0, kScoreBoxWidth - 1, kScoreBoxHeight - 1)};
  for (int16_t i = 1; i <= kScoreSteps; ++i) {
    const int16_t ty = y - kScoreRise * i;
    // Above the top row there is nothing to save.
    const bool saved = ty >= 0;
    if (saved) GetImage(x, ty, x + kScoreBoxWidth - 1, ty + kScoreBoxHeight - 1, under);
    OutTextXY(x, ty, text);
    Sound(kScoreToneStep * i);
    Delay(kEffectToneMs);
    if (saved) PutImage(x, ty, under, NormalPut);
  }
  NoSound();
  Release(save, kScoreSaveBytes);
  RemoveObject(n);
  GameState.Score += points;
  DrawStatusLine();
}

void PlayHitSweeps() {
  NoSound();
  for (int16_t sweep = 1; sweep <= kHitSweeps; ++sweep) {
    for (int16_t hz = kHitSweepTopHz; hz >= kHitSweepStepHz; hz -= kHitSweepStepHz) {
      Sound(hz);
      Delay(kEffectToneMs);
    }
  }
  NoSound();
}

void PlayerHit(int16_t n) {
  GameStateRecord& g = GameState;
  PutImage(g.PlayerX + kHitPictureDX, g.PlayerY + kHitPictureDY, SpriteTable[Spr09], NormalPut);
  PlayHitSweeps();
  // The dragon (n = 0) stays; an object goes, and the fish is drawn over the
  // hit picture again.
  if (n != 0) RemoveObject(n);
  --g.Lives;
  DrawStatusLine();
  if (g.Lives > 0) DrawPlayer();
}

}  // namespace wellenfloh
