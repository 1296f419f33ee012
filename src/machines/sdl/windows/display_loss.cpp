#include "machines/sdl/sdl_system.h"

namespace wellenfloh {

// On Windows the display does not go away under a running program: a lost
// graphics device or a remote session that ends comes to the window as a
// reset of its renderer, which the window survives; a window destroyed from
// outside comes as its close.
void EndWhenTheDisplayGoes(std::function<void()> /*duties*/) {}

bool WindowGone() { return false; }

void WindowClosing(bool /*closing*/) {}

}  // namespace wellenfloh
