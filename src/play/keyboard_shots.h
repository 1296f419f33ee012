#pragma once

#include <cstdint>

namespace wellenfloh {

// The input step of every play frame: one key at most, then the collision
// pass and the player's shots.
void HandleInput();
void AdvanceShots();
void ShotHitsObject(int16_t shot, int16_t object);

}  // namespace wellenfloh
