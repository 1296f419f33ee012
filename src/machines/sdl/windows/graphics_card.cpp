#include "machines/sdl/sdl_system.h"

namespace wellenfloh {

// Windows draws through Direct3D, on a card or in its own software driver;
// there is no OpenGL of the processor's to load first.
bool GraphicsCardThere() { return true; }

}  // namespace wellenfloh
