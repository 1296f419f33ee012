#pragma once

namespace wellenfloh {

// The description of the game over the title picture, until a key is pressed.
void ShowInfoBox();

}  // namespace wellenfloh
