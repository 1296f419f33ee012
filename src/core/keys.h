#pragma once

#include <cstdint>

namespace wellenfloh {

// Characters the keys give; a cursor key gives 0 and then the character of
// its scan code, which is what the game acts on.
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeyUp = 'H';
constexpr uint8_t kKeyDown = 'P';
constexpr uint8_t kKeyLeft = 'K';
constexpr uint8_t kKeyRight = 'M';

}  // namespace wellenfloh
