#pragma once

#include <array>
#include <cstdint>

#include "pc/image_block.h"

namespace wellenfloh {

// The sixteen sprite slots, in the order they are loaded.
enum SpriteId : int16_t {
  Spr01,
  Spr02,
  Spr03,
  Spr04,
  Spr05,
  Spr06,
  Spr07,
  Spr08,
  Spr09,
  Spr10,
  Spr11,
  Spr12,
  Spr13,
  Spr14,
  SprDrache,
  SprHai,
  kSpriteCount
};

struct SpriteFile {
  const char* Name;
  uint16_t Bytes;
};

// File and heap block size of every slot.
inline constexpr std::array<SpriteFile, kSpriteCount> kSpriteFiles = {{
    {"01.SPR", 2502},
    {"02.SPR", 1322},
    {"03.SPR", 3334},
    {"04.SPR", 1350},
    {"05.SPR", 3524},
    {"06.SPR", 386},
    {"07.SPR", 1030},
    {"08.SPR", 1854},
    {"09.SPR", 1974},
    {"10.SPR", 538},
    {"11.SPR", 762},
    {"12.SPR", 886},
    {"13.SPR", 1070},
    {"14.SPR", 2406},
    {"DRACHE.SPR", 18566},
    {"HAI.SPR", 12390},
}};

// Filled once at start-up, read only afterwards; the blocks live until the
// program ends.
struct SpriteTableRecord {
  std::array<ImageBlock, kSpriteCount> Slots{};
  ImageBlock operator[](SpriteId id) const { return Slots[id]; }
};

extern SpriteTableRecord SpriteTable;

}  // namespace wellenfloh
