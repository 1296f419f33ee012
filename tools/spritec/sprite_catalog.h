#pragma once

// The sixteen sprite files of the game (names and byte sizes from the game's
// own sprite table) and the picture shapes that give those sizes and suit the
// way the game draws them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/sprite_table.h"
#include "xpm.h"

namespace wellenfloh::spritec {

// One allowed picture shape: ceil(width / 8) bytes per plane row and a row
// count. Any width of that 8-pixel class is fine.
struct PictureShape {
  uint16_t PlaneRowBytes = 0;
  uint16_t Rows = 0;

  constexpr int MinWidth() const { return 8 * PlaneRowBytes - 7; }
  constexpr int MaxWidth() const { return 8 * PlaneRowBytes; }
};

struct SpriteSlot {
  SpriteId Slot;
  std::span<const PictureShape> Shapes;  // the shapes the game is drawn for
  // The shark is loaded but never drawn: any shape with the same number of
  // pixel bytes (plane-row bytes times rows) will do.
  bool AnyShapeOfSameArea = false;
  // 05.SPR is written without the two spare bytes after the pixel rows.
  bool NoSpareBytes = false;

  std::string_view FileName() const { return kSpriteFiles[Slot].Name; }  // "05.SPR"
  uint16_t Bytes() const {
    return kSpriteFiles[Slot].Bytes;
  }  // exact size of the file the game loads
  // The picture under assets/sprites: the file name in lower case, as .xpm
  // ("05.xpm", "drache.xpm").
  std::string SourceName() const;
};

// All sixteen slots in loading order: 01 to 14, DRACHE, HAI.
std::span<const SpriteSlot> SpriteCatalog();

// The slot whose file name matches (upper or lower case alike); nullptr if none.
const SpriteSlot* FindSlotByFileName(std::string_view fileName);

// Empty when a picture of that size fits the slot, otherwise the reason.
std::string CheckPictureFitsSlot(const SpriteSlot& slot, int width, int height);

// The file contents for a slot: checks the size, encodes the block and
// confirms the byte count. Throws SpriteError.
std::vector<uint8_t> CompileSprite(const SpriteSlot& slot, const IndexedPicture& picture);

}  // namespace wellenfloh::spritec
