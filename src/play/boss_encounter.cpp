#include "play/boss_encounter.h"

#include <cstdlib>

#include "core/game_state.h"
#include "core/keys.h"
#include "core/sprite_table.h"
#include "core/table.h"
#include "pc/graphics.h"
#include "play/collisions.h"
#include "play/keyboard_shots.h"
#include "play/object_field.h"
#include "play/status_line.h"
#include "timing/background_tune.h"
#include "timing/frame_pacing.h"

namespace wellenfloh {
namespace {

// The dragon climbs 2 pixels a frame for 80 frames, from y 198 to 40.
constexpr int16_t kDragonX = 400;
constexpr int16_t kRiseFrames = 80;
constexpr int16_t kRiseStart = 200;
constexpr int16_t kRiseStep = 2;

// The line every boss test measures against during the fight; the picture
// itself stays 10 pixels lower, where it stopped rising.
constexpr int16_t kFightBossX = 400;
constexpr int16_t kFightBossY = 30;
// Below the screen: no boss test can be true.
constexpr int16_t kBossGone = 1000;

// Projectiles leave the mouth every 15th frame, while fewer than 9 fly.
constexpr int16_t kVolleyEvery = 15;
constexpr int16_t kVolleyRoom = 9;
constexpr int16_t kMouthDX = -20;
constexpr int16_t kMouthDY = 30;
constexpr int16_t kAimAtFish = 3;
constexpr int16_t kAimAtShot = 2;

constexpr int16_t kFlightStep = 20;  // pixels left per frame
constexpr int16_t kFlightLeft = 20;
constexpr int16_t kFlightTop = 20;
constexpr int16_t kFlightBottom = 190;

// A projectile strikes when its point (X + 10, Y + 5) comes within 50 across
// and 23 down of the middle of the fish (PlayerX + 50, PlayerY + 22).
constexpr int16_t kStrikeDX = 40;
constexpr int16_t kStrikeReachX = 50;
constexpr int16_t kStrikeDY = 17;
constexpr int16_t kStrikeReachY = 23;
// It knocks out player shots within 20 pixels either way.
constexpr int16_t kKnockReach = 20;

// The bar over a projectile's picture, and the wider one painted when it has
// knocked out player shots.
void WipeProjectile(const BossShot& p) { Bar(p.X, p.Y, p.X + 40, p.Y + 20); }
void WipeKnockOut(const BossShot& p) { Bar(p.X, p.Y, p.X + 50, p.Y + 20); }

bool FightOver() {
  return GameState.LastKey == kKeyEsc || GameState.BossHits >= kHitsToWin || GameState.Lives <= 0;
}

// No spawns: the objects leave one by one until the reef is empty.
void DrainReef() {
  BeginLoop("drain");
  int16_t count = 0;
  do {
    StartFrame();
    count += 1;
    TuneStep(count);
    AdvanceObjects();
    HandleInput();
    WaitFrameEnd(3);
  } while (GameState.ObjectCount != 0);
}

// Each put overwrites the picture below it; nothing is painted over.
void RaiseDragon() {
  BeginLoop("rise");
  for (int16_t j = 1; j <= kRiseFrames; ++j) {
    StartFrame();
    TuneStep(j);
    HandleInput();
    PutImage(kDragonX, kRiseStart - kRiseStep * j, SpriteTable[SprDrache], NormalPut);
    WaitFrameEnd(3);
  }
}

void Fight(BossShotTable& boss) {
  GameState.BossX = kFightBossX;
  GameState.BossY = kFightBossY;
  GameState.BossHits = 0;
  int16_t frame = 1;
  GameState.Ammo = kFullAmmo;
  boss.BossShotCount = 0;

  BeginLoop("fight");
  do {
    StartFrame();
    frame += 1;
    HandleInput();
    AdvanceBossShots(boss, frame);
    TuneStep(frame);
    WaitFrameEnd(3);
  } while (!FightOver());
}

// The inverted dragon, wiped out at once together with everything right of
// and below it.
void WipeDragon() {
  PutImage(GameState.BossX, GameState.BossY, SpriteTable[SprDrache], NotPut);
  Bar(GameState.BossX, GameState.BossY, kScreenWidth - 1, kScreenHeight);
}

void LaunchVolley(BossShotTable& boss) {
  const int16_t x = GameState.BossX + kMouthDX;
  const int16_t y = GameState.BossY + kMouthDY;
  boss.BossShotCount += 1;
  boss.BossShots[boss.BossShotCount] = {
      x, y, AimBossShot(GameState.PlayerX, GameState.PlayerY, kAimAtFish)};
  if (GameState.ShotCount > 0) {
    const Shot& target = GameState.Shots[1];
    boss.BossShotCount += 1;
    boss.BossShots[boss.BossShotCount] = {x, y, AimBossShot(target.X, target.Y, kAimAtShot)};
  }
}

bool Leaving(const BossShot& p) {
  return p.X < kFlightLeft || p.Y < kFlightTop || p.Y > kFlightBottom;
}

bool StrikesFish(const BossShot& p) {
  return std::abs(p.X - GameState.PlayerX - kStrikeDX) < kStrikeReachX &&
         std::abs(p.Y - GameState.PlayerY - kStrikeDY) < kStrikeReachY;
}

// The hit picture, here level with the fish's left edge, and the falling
// sweeps, during which nothing moves.
void StrikeFish() {
  PutImage(GameState.PlayerX, GameState.PlayerY + 4, SpriteTable[Spr09], NormalPut);
  PlayHitSweeps();
}

void LoseFish() {
  GameState.Lives -= 1;
  DrawStatusLine();
  DrawPlayer();
}

// The projectile flies on; only the player shots it met are gone.
void KnockOutShots(const BossShot& p) {
  bool knocked = false;
  int16_t k = 1;
  while (k <= GameState.ShotCount) {
    const Shot& shot = GameState.Shots[k];
    if (std::abs(p.X - shot.X) < kKnockReach && std::abs(p.Y - shot.Y) < kKnockReach) {
      RemoveEntry(GameState.Shots, GameState.ShotCount, k);
      knocked = true;
    } else {
      ++k;
    }
  }
  if (knocked) WipeKnockOut(p);
}

}  // namespace

void BossFight(BossShotTable& boss) {
  DrainReef();
  RaiseDragon();
  Fight(boss);
  if (GameState.Lives > 0) WipeDragon();
  GameState.BossX = kBossGone;
  GameState.BossY = kBossGone;
}

// Halving both distances until the horizontal one is below 20 leaves a fall
// per 20-pixel step that points roughly at the target.
int16_t AimBossShot(int16_t targetX, int16_t targetY, int16_t addend) {
  int16_t dx = std::abs(GameState.BossX + kMouthDX - targetX);
  int16_t dy = std::abs(GameState.BossY + kMouthDY - targetY);
  while (dx >= kFlightStep) {
    dx /= 2;
    dy /= 2;
  }
  // Measured against the dragon's line, not the mouth's height.
  if (targetY > GameState.BossY) return dy + addend;
  return -dy;
}

void AdvanceBossShots(BossShotTable& boss, int16_t frame) {
  if (boss.BossShotCount < kVolleyRoom && frame % kVolleyEvery == 0) LaunchVolley(boss);

  int16_t i = 1;
  while (i <= boss.BossShotCount) {
    BossShot& p = boss.BossShots[i];
    WipeProjectile(p);
    p.X -= kFlightStep;
    p.Y += p.DY;
    PutImage(p.X, p.Y, SpriteTable[Spr10], NormalPut);
    if (Leaving(p)) {
      WipeProjectile(p);
      RemoveEntry(boss.BossShots, boss.BossShotCount, i);
      continue;
    }
    if (StrikesFish(p)) {
      StrikeFish();
      WipeProjectile(p);
      RemoveEntry(boss.BossShots, boss.BossShotCount, i);
      LoseFish();
      continue;
    }
    KnockOutShots(p);
    ++i;
  }
}

}  // namespace wellenfloh
