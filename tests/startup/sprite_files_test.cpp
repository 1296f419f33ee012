// The sprite files the build made, loaded and drawn the way the game does.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/sprite_table.h"
#include "pc/graphics.h"
#include "startup/startup.h"
#include "support/test_machine.h"
#include "xpm.h"
#include "support/build_folders.h"

namespace wellenfloh {
namespace {

// The test indexes this by slot, so the order must match SpriteId and kSpriteFiles.
const char* const kSources[kSpriteCount] = {"01", "02", "03", "04", "05", "06", "07",     "08",
                                            "09", "10", "11", "12", "13", "14", "drache", "hai"};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(SpriteFiles, DrawThePicturesTheyWereMadeFrom) {
  // StartUp finds the sprite files in the current folder, so the move there comes first, and a
  // failed one ends the test.
  ASSERT_EQ(::chdir(test::kGameDir), 0);
  test::TestMachine t;
  StartUp();
  for (int slot = 0; slot < kSpriteCount; ++slot) {
    const auto picture = spritec::ReadXpmPicture(
        ReadText(std::string(test::kSpriteSourceDir) + "/" + kSources[slot] + ".xpm"));
    // Blanks the whole screen to colour 0, so that nothing left of a larger sprite before this one
    // counts in the comparison.
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, 639, 199);
    PutImage(0, 0, SpriteTable[static_cast<SpriteId>(slot)], NormalPut);
    // Counted rather than expected pixel by pixel, so that a bad sprite gives one failure with its
    // number of wrong pixels.
    int wrong = 0;
    for (int y = 0; y < std::min(picture.Height, 200); ++y)
      for (int x = 0; x < picture.Width; ++x) wrong += t.Pixel(x, y) != picture.At(x, y);
    EXPECT_EQ(wrong, 0) << kSpriteFiles[slot].Name;
    EXPECT_EQ(SpriteTable[static_cast<SpriteId>(slot)].Size, kSpriteFiles[slot].Bytes);
  }
}

}  // namespace
}  // namespace wellenfloh
