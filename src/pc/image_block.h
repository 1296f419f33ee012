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
// The graphics library and the sprite compiler both read it from here.
//
// A block is always handed around together with the number of bytes it really
// has, so that nothing ever reads or writes past its end, whatever its header
// claims.
struct ImageBlock {
  uint8_t* Bytes = nullptr;
  uint16_t Size = 0;
};

constexpr size_t kImageHeaderBytes = 4;
constexpr size_t kImagePlanes = 4;
constexpr size_t kImageSpareBytes = 2;

constexpr size_t ImagePlaneRowBytes(size_t width) { return (width + 7) / 8; }

// Where row r starts; its plane p starts p * rowBytes further on.
constexpr size_t ImageRowOffset(size_t rowBytes, size_t row) {
  return kImageHeaderBytes + kImagePlanes * rowBytes * row;
}

// Byte count of the pixel rows and the header, without the spare bytes.
constexpr size_t ImagePixelBytes(size_t width, size_t height) {
  return ImageRowOffset(ImagePlaneRowBytes(width), height);
}

constexpr size_t ImageBlockBytes(size_t width, size_t height) {
  return ImagePixelBytes(width, height) + kImageSpareBytes;
}

// The size the header claims; the block's first kImageHeaderBytes must exist.
constexpr int32_t ImageWidth(const uint8_t* block) { return (block[0] | block[1] << 8) + 1; }
constexpr int32_t ImageHeight(const uint8_t* block) { return (block[2] | block[3] << 8) + 1; }

constexpr void WriteImageSize(uint8_t* block, int32_t width, int32_t height) {
  block[0] = static_cast<uint8_t>((width - 1) & 0xFF);
  block[1] = static_cast<uint8_t>((width - 1) >> 8 & 0xFF);
  block[2] = static_cast<uint8_t>((height - 1) & 0xFF);
  block[3] = static_cast<uint8_t>((height - 1) >> 8 & 0xFF);
}

}  // namespace wellenfloh
