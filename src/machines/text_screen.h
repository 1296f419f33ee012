#pragma once

#include <string_view>

#include "pc/screen.h"

namespace wellenfloh {

// The PC's text screen as our 8 x 8 font draws it: 80 x 25 characters fill
// 640 x 200 pixels, the graphics page's size, so a machine shows it as it
// shows the page.
constexpr int kTextColumns = 80, kTextRows = 25;

// The text screen after the console text (UTF-8) was written to an empty
// one: light grey on black, lines past the last row scrolled off the top,
// long lines wrapped, and the cursor under where the next character goes.
Screen::Page TextScreen(std::string_view utf8);

}  // namespace wellenfloh
