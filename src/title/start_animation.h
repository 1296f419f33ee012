#pragma once

namespace wellenfloh {

// Turns the title picture into the opening scene of level 1.
void PlayStartAnimation();

}  // namespace wellenfloh
