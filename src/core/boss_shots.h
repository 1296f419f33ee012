#pragma once

#include <cstdint>

#include "core/table.h"

namespace wellenfloh {

// A dragon projectile: top-left of its picture and its fall per frame; it
// always flies 20 pixels left per frame.
struct BossShot {
  int16_t X;
  int16_t Y;
  int16_t DY;
};

constexpr int16_t kMaxBossShots = 10;

// The dragon's projectiles belong to one game run.
struct BossShotTable {
  Table<BossShot, kMaxBossShots> BossShots;
  int16_t BossShotCount;
};

}  // namespace wellenfloh
