#pragma once

#include <cstddef>
#include <cstdint>

namespace wellenfloh {

// An image block: a picture in the graphics library's own format, the format
// of every sprite file and of every save-under copy of the screen.
//
//   offset 0  16-bit little-endian  width - 1
//   offset 2  16-bit little-endian  height - 1
//   offset 4  the rows, top row first; each row is four bit planes, plane 0
//             first, of ceil(width / 8) bytes each. Plane p holds bit p of the
//             colour index (plane 0 blue 1, plane 1 green 2, plane 2 red 4,
//             plane 3 intensity 8). Within a byte the most significant bit
//             (0x80) is the leftmost pixel; unused bits at the end of a row
//             are 0.
//   then      2 spare bytes, never read when drawing.
//
// So the byte of row r, plane p, byte b lies at 4 + (4 * r + p) * rowBytes + b.
// Both the graphics library and the sprite compiler use exactly this order.
//
// A block is always handed around together with the number of bytes it really
// has, so that nothing ever reads or writes past its end, whatever its header
// claims.
struct ImageBlock {
  uint8_t* Bytes = nullptr;
  uint16_t Size = 0;
};

constexpr size_t kImageHeaderBytes = 4;
constexpr size_t kImageSpareBytes = 2;

constexpr size_t ImagePlaneRowBytes(size_t width) { return (width + 7) / 8; }

// Byte count of the pixel rows and the header, without the spare bytes.
constexpr size_t ImagePixelBytes(size_t width, size_t height) {
  return kImageHeaderBytes + 4 * ImagePlaneRowBytes(width) * height;
}

constexpr size_t ImageBlockBytes(size_t width, size_t height) {
  return ImagePixelBytes(width, height) + kImageSpareBytes;
}

}  // namespace wellenfloh
