#pragma once

#include <cstdint>

namespace wellenfloh {

// Where the title picture has its parts and in which colours; the start
// animation takes the same picture apart.

struct ScreenBox {
  int16_t Left, Top, Right, Bottom;
};

// The cyan name box with its light-cyan outline and lines.
constexpr ScreenBox kNameBox = {150, 110, 460, 150};
// The menu bar at the bottom and the point its text starts at.
constexpr ScreenBox kMenuBar = {170, 179, 442, 187};
constexpr int16_t kMenuTextX = 170, kMenuTextY = 180;

// The row the swimmer crosses the screen in.
constexpr int16_t kSwimmerY = 50;

}  // namespace wellenfloh
