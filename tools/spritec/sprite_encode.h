#pragma once

// Packing a picture into an image block (pc/image_block.h), the graphics
// library's picture format and the layout of every .SPR file; the seaweed
// picture 05.SPR is written without the spare bytes.

#include <cstdint>
#include <vector>

#include "xpm.h"

namespace wellenfloh::spritec {

// The image block of a picture; every pixel must be 0 to 15. Throws
// SpriteError for an empty picture or one too large for the 16-bit header.
std::vector<uint8_t> EncodeImageBlock(const IndexedPicture& picture, bool withSpareBytes = true);

}  // namespace wellenfloh::spritec
