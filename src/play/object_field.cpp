#include "play/object_field.h"

#include "core/game_state.h"
#include "core/sprite_table.h"
#include "pc/graphics.h"
#include "pc/services.h"
#include "play/status_line.h"

namespace wellenfloh {
namespace {

// How a kind follows the fish's height after each move (smaller y is up).
enum class Steering {
  None,
  TowardsAlways,  // 1 px towards the fish at every height
  TowardsInBand,  // up 3 or down 2 towards the fish, only inside the band
  AwayInBand,     // 2 px away from the fish, only inside the band
};

// Steering kinds of the band groups steer only while strictly inside it.
constexpr int16_t kBandTop = 20;
constexpr int16_t kBandBottom = 160;

// A kind with this start height enters at 9 + random(142), between 9 and 150.
constexpr int16_t kRandomHeight = -1;
constexpr int16_t kRandomHeightBase = 9;
constexpr int16_t kRandomHeights = 142;

constexpr int16_t kArrivalX = 600;
// An arrival waits until the newest object has moved left of this column.
constexpr int16_t kArrivalSpacingX = 500;

struct KindRow {
  uint8_t Kind;
  SpriteId Picture;
  int16_t StartY;
  // The strip cleared right of the picture: columns x + StripLeft to
  // x + StripLeft + Speed, rows y + StripTop to y + StripBottom.
  int16_t StripLeft, StripTop, StripBottom;
  // The erase box: (x, y) to (x + EraseWidth, y + EraseHeight).
  int16_t EraseWidth, EraseHeight;
  Steering Steers;
};

// The eleven kinds, in the order of the spawn roll: roll r spawns row r.
constexpr KindRow kKinds[] = {
    // kind picture start Y      strip: left top bottom  erase box   steering
    {'Q', Spr02, kRandomHeight, 50, 0, 48, 70, 50, Steering::AwayInBand},
    {'O', Spr03, kRandomHeight, 112, 20, 48, 150, 52, Steering::TowardsInBand},
    {'R', Spr04, kRandomHeight, 90, 0, 18, 90, 50, Steering::TowardsAlways},
    {'S', Spr06, 182, 32, 0, 17, 100, 20, Steering::None},
    {'1', Spr05, 102, 63, 0, 100, 80, 102, Steering::None},
    {'2', Spr07, 170, 55, 0, 29, 70, 50, Steering::None},
    {'3', Spr08, 158, 80, 0, 25, 90, 50, Steering::None},
    {'C', Spr11, kRandomHeight, 48, 0, 50, 50, 30, Steering::AwayInBand},
    {'E', Spr12, kRandomHeight, 80, 0, 20, 80, 40, Steering::TowardsInBand},
    {'W', Spr13, kRandomHeight, 48, 0, 50, 50, 50, Steering::AwayInBand},
    {'N', Spr14, 9, 85, 0, 50, 85, 50, Steering::None},
};
constexpr int16_t kKindCount = sizeof kKinds / sizeof kKinds[0];

// Level 1 rolls 0 to 7 (the first seven kinds), level 2 0 to 11; 0 spawns
// nothing.
constexpr int16_t kRollsLevel1 = 8;
constexpr int16_t kRollsLevel2 = 12;
static_assert(kRollsLevel2 == kKindCount + 1);

// nullptr for a character that is no kind.
const KindRow* FindKind(uint8_t kind) {
  for (const KindRow& row : kKinds) {
    if (row.Kind == kind) return &row;
  }
  return nullptr;
}

void Steer(WorldObject& object, Steering steering) {
  const bool below = object.Y > GameState.PlayerY;
  const bool inBand = object.Y > kBandTop && object.Y < kBandBottom;
  switch (steering) {
    case Steering::None:
      break;
    case Steering::TowardsAlways:
      object.Y += below ? -1 : 1;
      break;
    case Steering::TowardsInBand:
      if (inBand) object.Y += below ? -3 : 2;
      break;
    case Steering::AwayInBand:
      if (inBand) object.Y += below ? 2 : -2;
      break;
  }
}

}  // namespace

void DrawObject(int16_t x, int16_t y, uint8_t kind) {
  const KindRow* row = FindKind(kind);
  if (row == nullptr) return;
  PutImage(x, y, SpriteTable[row->Picture], NormalPut);
  // Each object has just moved left by Speed: the strip is where the right
  // edge of its last picture was.
  const int16_t left = x + row->StripLeft;
  Bar(left, y + row->StripTop, left + GameState.Speed, y + row->StripBottom);
}

void EraseObject(int16_t x, int16_t y, uint8_t kind) {
  const KindRow* row = FindKind(kind);
  if (row == nullptr) return;
  Bar(x, y, x + row->EraseWidth, y + row->EraseHeight);
}

void SpawnObject() {
  GameStateRecord& g = GameState;
  if (g.ObjectCount >= kMaxObjects) return;
  if (g.ObjectCount > 0 && g.Objects[g.ObjectCount].X >= kArrivalSpacingX) return;
  Randomize();
  const int16_t roll = Random(g.Part == 1 ? kRollsLevel1 : kRollsLevel2);
  if (roll == 0) return;
  const KindRow& row = kKinds[roll - 1];
  ++g.ObjectCount;
  WorldObject& object = g.Objects[g.ObjectCount];
  object.X = kArrivalX;
  object.Kind = row.Kind;
  object.Y = row.StartY == kRandomHeight ? kRandomHeightBase + Random(kRandomHeights) : row.StartY;
  DrawObject(object.X, object.Y, object.Kind);
}

void AdvanceObjects() {
  GameStateRecord& g = GameState;
  const int16_t bound = g.ObjectCount;
  for (int16_t i = 1; i <= bound; ++i) {
    WorldObject& object = g.Objects[i];
    if (object.X <= g.Speed) {
      // It leaves at the left edge. The objects behind it wait for the next
      // frame, where they stand.
      EraseObject(object.X, object.Y, object.Kind);
      RemoveEntry(g.Objects, g.ObjectCount, i);
      return;
    }
    object.X -= g.Speed;
    const KindRow* row = FindKind(object.Kind);
    if (row != nullptr) Steer(object, row->Steers);
    DrawObject(object.X, object.Y, object.Kind);
  }
}

void RemoveObject(int16_t n) {
  GameStateRecord& g = GameState;
  const WorldObject& object = g.Objects[n];
  EraseObject(object.X, object.Y, object.Kind);
  RemoveEntry(g.Objects, g.ObjectCount, n);
  // The erase box may have cut into the fish.
  DrawPlayer();
}

}  // namespace wellenfloh
