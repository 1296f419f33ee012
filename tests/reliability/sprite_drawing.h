#pragma once

#include <cstdint>
#include <string>

#include "pc/image_block.h"

namespace wellenfloh::test {

// Puts block on the active page at places on and around every clipping edge
// for the size its header claims, and far off the screen, in both put modes.
// The put at one of those places (chosen by checkedPlace) is checked pixel
// by pixel: exactly the rows the block wholly holds, as far as they fit the
// screen, are drawn, with colour indices only; nothing beside them changes;
// NotPut gives 15 - c for every colour c. Returns the first fault found, or
// nothing. Leaves the page in a state of its own.
std::string DrawEverywhere(ImageBlock block, uint8_t checkedPlace);

// How many places DrawEverywhere has for a checkedPlace to choose from.
constexpr uint8_t kDrawPlaces = 12;

}  // namespace wellenfloh::test
