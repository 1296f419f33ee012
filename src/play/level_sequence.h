#pragma once

namespace wellenfloh {

// One whole game: both levels, the dragon after the first, the closing
// messages.
void PlayGame();

}  // namespace wellenfloh
