#include "play/keyboard_shots.h"

#include <cstdlib>
#include <string_view>

#include "core/game_state.h"
#include "core/keys.h"
#include "core/sprite_table.h"
#include "core/table.h"
#include "pc/graphics.h"
#include "pc/services.h"
#include "play/collisions.h"
#include "play/object_field.h"
#include "play/status_line.h"

namespace wellenfloh {
namespace {

// The grid the fish stands on: x 0, 50, ... 500 and y 10, 30, ... 150.
constexpr int16_t kStepX = 50;
constexpr int16_t kStepY = 20;
constexpr int16_t kRightmostX = 500;
constexpr int16_t kLowestY = 150;
constexpr int16_t kHighestY = 20;  // the fish moves up while it is below this

// The area of the fish picture that a move paints over.
constexpr int16_t kFishWidth = 100;
constexpr int16_t kFishHeight = 47;

constexpr int16_t kSlowest = 1;
constexpr int16_t kFastest = 30;

// A new shot leaves the fish at its mouth.
constexpr int16_t kShotOffsetX = 100;
constexpr int16_t kShotOffsetY = 20;
constexpr int16_t kShotStep = 10;
constexpr int16_t kShotEndX = 600;

constexpr uint16_t kDragonHitHz = 50;
constexpr uint16_t kDragonHitMs = 100;
constexpr uint16_t kObjectHitHz = 20;

// The kinds a shot destroys; all others it passes over.
constexpr std::string_view kShootableKinds = "CEOQRW";

// A shot destroys an object within 10 pixels of its left edge, from level
// with its top edge to 40 pixels below it.
constexpr int16_t kHitReach = 10;
constexpr int16_t kHitDepth = 40;

void MoveDown() {
  if (GameState.PlayerY < kLowestY) {
    GameState.PlayerY += kStepY;
    DrawPlayer();
    Bar(GameState.PlayerX, GameState.PlayerY - kStepY, GameState.PlayerX + kFishWidth,
        GameState.PlayerY);
  }
  GameState.LastKey = 0;
}

void MoveUp() {
  if (GameState.PlayerY > kHighestY) {
    GameState.PlayerY -= kStepY;
    DrawPlayer();
    Bar(GameState.PlayerX, GameState.PlayerY + kFishHeight, GameState.PlayerX + kFishWidth,
        GameState.PlayerY + kFishHeight + kStepY);
  }
  GameState.LastKey = 0;
}

void MoveSideways(int16_t dx) {
  Bar(GameState.PlayerX, GameState.PlayerY, GameState.PlayerX + kFishWidth,
      GameState.PlayerY + kFishHeight);
  GameState.PlayerX += dx;
  DrawPlayer();
  GameState.LastKey = 0;
}

void ChangeSpeed(int16_t delta) {
  const int16_t speed = GameState.Speed + delta;
  if (speed >= kSlowest && speed <= kFastest) GameState.Speed = speed;
  DrawStatusLine();
  GameState.LastKey = 0;
}

// With ten shots in flight the table is full: the shot is refused and the
// ammunition kept.
void FireShot() {
  if (GameState.Ammo > 0 && GameState.ShotCount < kMaxShots) {
    GameState.ShotCount += 1;
    GameState.Ammo -= 1;
    Shot& shot = GameState.Shots[GameState.ShotCount];
    shot.X = GameState.PlayerX + kShotOffsetX;
    shot.Y = GameState.PlayerY + kShotOffsetY;
  }
  GameState.LastKey = 0;
}

void ActOnKey() {
  switch (GameState.LastKey) {
    case kKeyDown:
      MoveDown();
      break;
    case kKeyUp:
      MoveUp();
      break;
    // A blocked sideways move leaves the key in LastKey.
    case kKeyRight:
      if (GameState.PlayerX < kRightmostX) MoveSideways(kStepX);
      break;
    case kKeyLeft:
      if (GameState.PlayerX >= kStepX) MoveSideways(-kStepX);
      break;
    case '+':
      ChangeSpeed(1);
      break;
    case '-':
      ChangeSpeed(-1);
      break;
    case ' ':
      FireShot();
      break;
    default:
      break;  // Esc stays for the loops to see; every other key means nothing
  }
}

bool Shootable(uint8_t kind) {
  return kShootableKinds.find(static_cast<char>(kind)) != std::string_view::npos;
}

bool InHitWindow(const Shot& shot, const WorldObject& object) {
  const int16_t below = shot.Y - object.Y;
  return std::abs(object.X - shot.X) <= kHitReach && below >= 0 && below <= kHitDepth;
}

// A shot's picture is 40 pixels wide; the bar also takes the 5 columns behind it.
void WipeShot(const Shot& shot) { Bar(shot.X - 5, shot.Y, shot.X + 40, shot.Y + 20); }

bool ReachedDragon(const Shot& shot) {
  return shot.X > GameState.BossX && shot.Y > GameState.BossY;
}

// The first shootable object in table order that the shot meets, or 0.
int16_t ObjectHitBy(const Shot& shot) {
  for (int16_t n = 1; n <= GameState.ObjectCount; ++n) {
    const WorldObject& object = GameState.Objects[n];
    if (Shootable(object.Kind) && InHitWindow(shot, object)) return n;
  }
  return 0;
}

}  // namespace

void HandleInput() {
  if (KeyPressed()) GameState.LastKey = ReadKey();
  ActOnKey();
  CheckPlayerCollisions();
  AdvanceShots();
}

void AdvanceShots() {
  int16_t i = 1;
  while (i <= GameState.ShotCount) {
    Shot& shot = GameState.Shots[i];
    if (shot.X >= kShotEndX || ReachedDragon(shot)) {
      if (ReachedDragon(shot)) {
        // The tone runs on until the next step of the tune.
        Sound(kDragonHitHz);
        Delay(kDragonHitMs);
        GameState.BossHits += 1;
      }
      WipeShot(shot);
      RemoveEntry(GameState.Shots, GameState.ShotCount, i);
      continue;
    }
    shot.X += kShotStep;
    PutImage(shot.X, shot.Y, SpriteTable[Spr06], NormalPut);
    if (const int16_t n = ObjectHitBy(shot); n != 0) {
      ShotHitsObject(i, n);
      continue;
    }
    ++i;
  }
}

void ShotHitsObject(int16_t shot, int16_t object) {
  Sound(kObjectHitHz);  // runs on until the next step of the tune
  const WorldObject& hit = GameState.Objects[object];
  EraseObject(hit.X, hit.Y, hit.Kind);
  RemoveEntry(GameState.Objects, GameState.ObjectCount, object);
  // The erase box covers the shot's picture where the two overlap.
  RemoveEntry(GameState.Shots, GameState.ShotCount, shot);
  DrawPlayer();
}

}  // namespace wellenfloh
