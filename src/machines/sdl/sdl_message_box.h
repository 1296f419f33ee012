#pragma once

#include <string>

namespace wellenfloh {

// Shows text in a message box of the system's, titled with the game's name,
// and waits until the player closes it; works before the window is open.
void ShowErrorBox(const std::string& text);

}  // namespace wellenfloh
