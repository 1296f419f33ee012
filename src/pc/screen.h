#pragma once

#include <array>
#include <cstdint>

#include "pc/colors.h"
#include "pc/graphics.h"

namespace wellenfloh {

// The two display pages of the EGA card, one colour index per pixel.
struct Screen {
  using Page = std::array<std::array<uint8_t, kScreenWidth>, kScreenHeight>;
  std::array<Page, kPageCount> Pages{};
  int16_t ActivePage = 0;
  int16_t VisualPage = 0;

  const Page& Visible() const { return Pages[VisualPage]; }
};

}  // namespace wellenfloh
