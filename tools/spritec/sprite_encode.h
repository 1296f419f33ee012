#pragma once

// Packing a picture into an image block, the graphics library's picture
// format and the layout of every .SPR file:
//
//   offset 0  uint16 LE  width - 1
//   offset 2  uint16 LE  height - 1
//   offset 4  rows, top first; each row is four bit planes, plane 0 first,
//             ceil(width / 8) bytes each; plane p holds bit p of the colour
//             index; bit 0x80 is the leftmost pixel; unused trailing bits 0
//   then      2 spare bytes (0), left out for the seaweed picture 05.SPR

#include <cstdint>
#include <vector>

#include "xpm.h"

namespace wellenfloh::spritec {

// The image block of a picture; every pixel must be 0 to 15. Throws
// SpriteError for an empty picture or one too large for the 16-bit header.
std::vector<uint8_t> EncodeImageBlock(const IndexedPicture& picture, bool withSpareBytes = true);

}  // namespace wellenfloh::spritec
