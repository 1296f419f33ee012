#pragma once

#include <cstdint>

#include "play/boss_shots.h"

namespace wellenfloh {

// The end of level 1: the reef drains, the dragon rises and fights.
void BossFight(BossShotTable& boss);
void AdvanceBossShots(BossShotTable& boss, int16_t frame);

}  // namespace wellenfloh
