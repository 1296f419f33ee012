#pragma once

#include <cstdint>

namespace wellenfloh {

// State of one call of TitleScreen, shared by the menu, the information box
// and the game-start animation that run inside it.
struct TitleState {
  // The highlighted entry: 1 "Spielbeginn", 2 "Information", 3 "Ende"; 0 ends
  // the menu. The start animation goes on counting its frames in it.
  int16_t MenuSelection = 1;
  // The menu's frame count for the tune, kept within 1 to 1000.
  int16_t TitleFrame = 1;
};

// The title picture, the menu and the game-start animation. Returns when the
// game is to begin, on the opening scene of level 1; "Ende" ends the program
// inside it.
void TitleScreen();

// The menu bar without a highlight.
void DrawMenuBar();
// Marks the entry title.MenuSelection in the bar.
void HighlightMenuItem(const TitleState& title);

}  // namespace wellenfloh
