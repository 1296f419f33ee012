#pragma once

#include <cstdint>

#include "core/boss_shots.h"

namespace wellenfloh {

// The hits that beat the dragon.
inline constexpr int16_t kHitsToWin = 5;

// The end of level 1: the reef drains, the dragon rises and fights.
void BossFight(BossShotTable& boss);
// frame is the fight's frame number: 2 in its first frame.
void AdvanceBossShots(BossShotTable& boss, int16_t frame);
// The fall per frame of a projectile leaving the dragon's mouth towards
// (targetX, targetY); addend steepens the aim at targets below the dragon.
int16_t AimBossShot(int16_t targetX, int16_t targetY, int16_t addend);

}  // namespace wellenfloh
