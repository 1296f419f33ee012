#include "machines/shared/overlay_mark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// A text too long for the picture goes on in lines below, each drawn as
// that line alone would be, stacked under one margin.
TEST(OverlayMark, BreaksALongTextIntoLinesThatFitTheWidth) {
  struct Case {
    const char* text;
    int perLine;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"PAUSE", 64, {"PAUSE"}},
      {"Aufnahme gespeichert: wellenfloh-2026-12-24_17-05-09.wfr",
       43,
       {"Aufnahme gespeichert:", "wellenfloh-2026-12-24_17-05-09.wfr"}},
      {"Lautstärke 60 %", 15, {"Lautstärke 60 %"}},
      {"Lautstärke 60 %", 14, {"Lautstärke 60", "%"}},
      {"ab  cd ef", 3, {"ab", "cd", "ef"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
  };
  const int scale = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // One pixel short of the next character's room.
    const int width = ((c.perLine + 1) * 8 + 8) * scale - 1;
    const MarkPicture mark = DrawMark(c.text, scale, width);
    int longest = 0;
    for (const std::string& line : c.lines)
      longest = std::max(longest, DrawMark(line, scale).Width);
    ASSERT_EQ(mark.Width, longest);
    ASSERT_EQ(mark.Height, (static_cast<int>(c.lines.size()) * 8 + 8) * scale);
    ASSERT_LE(mark.Width, width);
    std::vector<uint32_t> expected(mark.Xrgb.size(), kMarkBox);
    for (size_t l = 0; l < c.lines.size(); ++l) {
      const MarkPicture line = DrawMark(c.lines[l], scale);
      for (int y = 4 * scale; y < 12 * scale; ++y) {
        std::copy_n(line.Xrgb.begin() + static_cast<ptrdiff_t>(y) * line.Width, line.Width,
                    expected.begin() +
                        static_cast<ptrdiff_t>(y + static_cast<int>(l) * 8 * scale) * mark.Width);
      }
    }
    EXPECT_EQ(mark.Xrgb, expected);
  }
}

}  // namespace
}  // namespace wellenfloh
