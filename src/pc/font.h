#pragma once

namespace wellenfloh {

// The 8 x 8 text font, built from assets/font/cp437_8x8.txt: one byte per row,
// top row first, bit 0x80 the leftmost pixel, indexed by code page 437 code.
extern const unsigned char kFont8x8[256][8];

}  // namespace wellenfloh
