/*
 * Turns the paths the build passes in as macros into constants for tests to link against.
 */
#include "support/build_folders.h"

namespace wellenfloh::test {

const char* const kGameDir = WELLENFLOH_GAME_DIR;
const char* const kSpriteSourceDir = WELLENFLOH_SPRITE_SOURCE_DIR;
const char* const kFontText = WELLENFLOH_FONT_TXT;
const char* const kReadme = WELLENFLOH_README;

}  // namespace wellenfloh::test
