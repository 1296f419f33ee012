#pragma once

namespace wellenfloh {

// The fish at (PlayerX, PlayerY); erases nothing.
void DrawPlayer();
// The blue band at the top with score, fish left and speed; leaves the water
// selected as the fill, the 8 x 8 font at size 1 and light magenta drawing.
void DrawStatusLine();

}  // namespace wellenfloh
