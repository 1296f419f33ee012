#pragma once

namespace wellenfloh {

// The title picture, the menu and the game-start animation. Returns when the
// game is to begin; "Ende" ends the program inside it.
void TitleScreen();

}  // namespace wellenfloh
