#include "machines/shared/overlay_mark.h"

#include <gtest/gtest.h>

#include "pc/font.h"

namespace wellenfloh {
namespace {

// Each font pixel of each character is a scale x scale square of ink, in
// order after a half-character margin, and everything else is the box;
// umlauts come from the font's code page 437 glyphs.
TEST(OverlayMark, DrawsTheTextInOurFontOnItsBox) {
  for (int scale : {1, 3}) {
    SCOPED_TRACE(scale);
    const MarkPicture mark = DrawMark("Tä", scale);
    ASSERT_EQ(mark.Width, (2 * 8 + 8) * scale);
    ASSERT_EQ(mark.Height, 16 * scale);
    const unsigned char codes[] = {'T', 0x84};
    int mismatches = 0;
    for (int y = 0; y < mark.Height; ++y) {
      for (int x = 0; x < mark.Width; ++x) {
        const int fx = x / scale - 4, fy = y / scale - 4;
        bool ink = false;
        if (fx >= 0 && fx < 16 && fy >= 0 && fy < 8) {
          ink = (kFont8x8[codes[fx / 8]][fy] & (0x80 >> (fx % 8))) != 0;
        }
        mismatches +=
            mark.Xrgb[static_cast<size_t>(y) * mark.Width + x] != (ink ? kMarkInk : kMarkBox);
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
}  // namespace wellenfloh
