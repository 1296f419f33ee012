/*
 * Draws a line of text into a pixel buffer of its own, sized to the text, for the caller to lay
 * over the picture. MarkScale and MarkInset give the scale and the distance from the corner that
 * go with it.
 */
#include "machines/shared/overlay_mark.h"

#include <algorithm>

#include "pc/cp437.h"
#include "pc/font.h"
#include "pc/graphics.h"

namespace wellenfloh {
namespace {

constexpr int kGlyph = 8, kMargin = 4;

}  // namespace

// The division rounds down, so a picture narrower than the page would give 0 without the lower
// bound.
int MarkScale(int pictureWidth) { return std::max(1, pictureWidth / kScreenWidth); }

int MarkInset(int scale) { return kMargin * scale; }

MarkPicture DrawMark(std::string_view utf8, int scale) {
  std::vector<unsigned char> codes;
  for (size_t i = 0; i < utf8.size();) codes.push_back(Cp437FromUnicode(NextUtf8(utf8, i)));
  scale = std::max(scale, 1);
  MarkPicture mark;
  // Five characters at scale 2 give (5 * 8 + 2 * 4) * 2 = 96 pixels across and 32 down.
  mark.Width = (static_cast<int>(codes.size()) * kGlyph + 2 * kMargin) * scale;
  mark.Height = (kGlyph + 2 * kMargin) * scale;
  mark.Xrgb.assign(static_cast<size_t>(mark.Width) * mark.Height, kMarkBox);
  for (size_t n = 0; n < codes.size(); ++n) {
    for (int row = 0; row < kGlyph; ++row) {
      for (int column = 0; column < kGlyph; ++column) {
        if ((kFont8x8[codes[n]][row] & (0x80 >> column)) == 0) continue;
        const int x = (kMargin + static_cast<int>(n) * kGlyph + column) * scale;
        const int y = (kMargin + row) * scale;
        for (int dy = 0; dy < scale; ++dy) {
          std::fill_n(mark.Xrgb.begin() + static_cast<ptrdiff_t>(y + dy) * mark.Width + x, scale,
                      kMarkInk);
        }
      }
    }
  }
  return mark;
}

}  // namespace wellenfloh
