/*
 * Shows the text in SDL's error box and blocks until it is dismissed.
 */
#include "machines/sdl/sdl_message_box.h"

#include <SDL.h>

namespace wellenfloh {

void ShowErrorBox(const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "WELLENFLOH", text.c_str(), nullptr);
}

}  // namespace wellenfloh
