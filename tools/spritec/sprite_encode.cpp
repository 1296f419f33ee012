/*
 * Checks the size and pixel count of a picture first, then spreads the bits of each colour index
 * over the planes of the block.
 */
#include "sprite_encode.h"

#include <limits>
#include <string>

#include "pc/image_block.h"

namespace wellenfloh::spritec {

std::vector<uint8_t> EncodeImageBlock(const IndexedPicture& picture, bool withSpareBytes) {
  const int w = picture.Width;
  const int h = picture.Height;
  constexpr int kMax = std::numeric_limits<uint16_t>::max() + 1;
  if (w < 1 || h < 1 || w > kMax || h > kMax) {
    throw SpriteError("a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                      " cannot be an image block");
  }
  // At() does no bounds check, so the loops below rely on this count.
  if (picture.Pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
    throw SpriteError("picture holds the wrong number of pixels for its size");
  }
  const size_t rowBytes = ImagePlaneRowBytes(w);
  // Zero filled, because the loops below only set bits and never clear them.
  std::vector<uint8_t> block(ImagePixelBytes(w, h) + (withSpareBytes ? kImageSpareBytes : 0), 0);
  WriteImageSize(block.data(), w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t colour = picture.At(x, y);
      if (colour > 15)
        throw SpriteError("pixel value " + std::to_string(colour) + " is no EGA colour index");
      const uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
      // With x = 10 the mask is 0x20 in byte 1 of the plane row; colour 9 (binary 1001) sets it in
      // planes 0 and 3.
      for (size_t plane = 0; plane < kImagePlanes; ++plane) {
        if (colour & (1u << plane)) {
          block[ImageRowOffset(rowBytes, y) + plane * rowBytes + static_cast<size_t>(x) / 8] |= bit;
        }
      }
    }
  }
  return block;
}

}  // namespace wellenfloh::spritec
