#pragma once

#include <cstdint>

namespace wellenfloh {

// The things drifting through the reef: drawing per kind, arrivals at the
// right edge, the move of every object each frame, and removal.
void DrawObject(int16_t x, int16_t y, uint8_t kind);
void EraseObject(int16_t x, int16_t y, uint8_t kind);
void SpawnObject();
void AdvanceObjects();
void RemoveObject(int16_t n);

}  // namespace wellenfloh
