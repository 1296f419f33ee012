#pragma once

namespace wellenfloh::test {

// The folders of this build and of its sources. Only build_folders.cpp is
// compiled with them: the object of every other test file names no folder of
// the clone, so that the compiler's cache lends it to any other clone.
extern const char* const kGameDir;          // the programs and sprite files built
extern const char* const kSpriteSourceDir;  // the sprites' source pictures
extern const char* const kFontText;         // the font's source text
extern const char* const kReadme;

}  // namespace wellenfloh::test
