#include "machines/sdl/sdl_system.h"

namespace wellenfloh {

// On Windows the display does not go away under a running program: a lost
// graphics device or a remote session that ends comes to the window as a
// reset of its renderer, which the window survives.
void EndWhenTheDisplayGoes(const char* /*driver*/) {}

}  // namespace wellenfloh
