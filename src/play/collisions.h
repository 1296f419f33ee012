#pragma once

#include <cstdint>

namespace wellenfloh {

// What happens when the fish touches an object or the dragon.
void CheckPlayerCollisions();
bool PlayerOverlaps(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void EatObject(int16_t n, int16_t points);
// n is the object that touched the fish, 0 for the dragon.
void PlayerHit(int16_t n);
// The three falling tone sweeps of a lost fish, 1.5 seconds in all.
void PlayHitSweeps();

}  // namespace wellenfloh
