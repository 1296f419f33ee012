#pragma once

#include <cstdint>

namespace wellenfloh {

// The sixteen colours of the standard EGA palette, by the names the graphics
// library gives them.
enum EgaColor : int16_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGray,
  DarkGray,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White
};

}  // namespace wellenfloh
