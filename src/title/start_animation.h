#pragma once

#include "title/title_screen.h"

namespace wellenfloh {

// Turns the title picture into the opening scene of level 1: the name box
// announces the level, the swimmer darts off, the lettering crumbles, the
// corner pictures glide together and sink with the box.
void PlayStartAnimation(TitleState& title);

}  // namespace wellenfloh
