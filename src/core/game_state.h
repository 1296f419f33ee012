#pragma once

#include <cstdint>

#include "core/table.h"
#include "pc/colors.h"

namespace wellenfloh {

// One thing drifting through the reef. Kind is one of the characters
// '1' '2' '3' 'C' 'E' 'N' 'O' 'Q' 'R' 'S' 'W'.
struct WorldObject {
  uint8_t Kind;
  int16_t X;
  int16_t Y;
};

// One of the player's shots in flight.
struct Shot {
  int16_t X;
  int16_t Y;
};

constexpr int16_t kMaxObjects = 10;
constexpr int16_t kMaxShots = 10;
// A full supply of shots: what eating an "S" and the start of the dragon
// fight give.
constexpr int16_t kFullAmmo = 10;

// The play record every play routine works on.
struct GameStateRecord {
  int16_t PlayerX;
  int16_t PlayerY;
  int16_t Speed;
  int16_t Score;
  int16_t Lives;
  int16_t Ammo;
  Table<WorldObject, kMaxObjects> Objects;
  int16_t ObjectCount;
  Table<Shot, kMaxShots> Shots;
  int16_t ShotCount;
  int16_t BossX;
  int16_t BossY;
  int16_t BossHits;
  int16_t Part;
  uint8_t LastKey;
  int32_t FrameStamp;
};

extern GameStateRecord GameState;

// What a game starts with: the scenery the title leaves on the screen, taken
// over as the first six objects.
constexpr int16_t kStartingObjectCount = 6;
constexpr WorldObject kStartingObjects[kStartingObjectCount] = {
    {'1', 0, 102},   {'1', 60, 102},  {'O', 165, 150},
    {'O', 355, 150}, {'1', 510, 102}, {'1', 570, 102},
};

// The water. It is the fill selected throughout play, so every erase paints
// it; only the status line selects another fill, and it selects this one
// again before it returns.
constexpr int16_t kWaterColor = LightBlue;

}  // namespace wellenfloh
