/*
 * Turns a short text into a small picture: the UTF-8 becomes code page 437 codes, the codes are
 * broken into lines that fit the width, and the set bits of each glyph are painted as squares of
 * ink over a filled box. Layout is worked out in font pixels and multiplied by scale, so margins
 * and glyphs grow together.
 */
#include "machines/shared/overlay_mark.h"

#include <algorithm>

#include "pc/cp437.h"
#include "pc/font.h"
#include "pc/graphics.h"

namespace wellenfloh {
namespace {

constexpr int kGlyph = 8, kMargin = 4;

using Codes = std::vector<unsigned char>;

// codes in lines of at most perLine characters, broken at the last space
// that fits, or within a word longer than a line; the spaces a line is
// broken at are dropped.
std::vector<Codes> BreakLines(const Codes& codes, size_t perLine) {
  std::vector<Codes> lines;
  size_t from = 0;
  while (from < codes.size()) {
    size_t to = std::min(codes.size(), from + perLine);
    // With perLine 5, "ab cdef" first reaches index 5, the e; the search steps back to the space
    // at 2, so this line is "ab" and the next starts at 3.
    if (to < codes.size() && codes[to] != ' ') {
      size_t space = to;
      while (space > from + 1 && codes[space - 1] != ' ') --space;
      if (space > from + 1) to = space - 1;
    }
    while (to > from && codes[to - 1] == ' ') --to;
    if (to > from) {
      lines.emplace_back(codes.begin() + static_cast<ptrdiff_t>(from),
                         codes.begin() + static_cast<ptrdiff_t>(to));
    }
    from = to;
    while (from < codes.size() && codes[from] == ' ') ++from;
  }
  // Empty or all-space text still gets one line, so the box keeps a line's height.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace

int MarkScale(int pictureWidth) { return std::max(1, pictureWidth / kScreenWidth); }

int MarkInset(int scale) { return kMargin * scale; }

MarkPicture DrawMark(std::string_view utf8, int scale, int width) {
  Codes codes;
  for (size_t i = 0; i < utf8.size();) codes.push_back(Cp437FromUnicode(NextUtf8(utf8, i)));
  scale = std::max(scale, 1);
  // BreakLines needs at least 1 here: with 0 it would never get past a letter. A width of 320 at
  // scale 2 gives (160 - 8) / 8 = 19 characters.
  const int perLine = std::max(1, (width / scale - 2 * kMargin) / kGlyph);
  const std::vector<Codes> lines = BreakLines(codes, static_cast<size_t>(perLine));
  size_t longest = 0;
  for (const Codes& line : lines) longest = std::max(longest, line.size());
  MarkPicture mark;
  mark.Width = (static_cast<int>(longest) * kGlyph + 2 * kMargin) * scale;
  mark.Height = (static_cast<int>(lines.size()) * kGlyph + 2 * kMargin) * scale;
  mark.Xrgb.assign(static_cast<size_t>(mark.Width) * mark.Height, kMarkBox);
  for (size_t l = 0; l < lines.size(); ++l) {
    for (size_t n = 0; n < lines[l].size(); ++n) {
      for (int row = 0; row < kGlyph; ++row) {
        for (int column = 0; column < kGlyph; ++column) {
          // Bit 7 is the leftmost pixel; clear bits keep the box colour.
          if ((kFont8x8[lines[l][n]][row] & (0x80 >> column)) == 0) continue;
          const int x = (kMargin + static_cast<int>(n) * kGlyph + column) * scale;
          const int y = (kMargin + static_cast<int>(l) * kGlyph + row) * scale;
          for (int dy = 0; dy < scale; ++dy) {
            std::fill_n(mark.Xrgb.begin() + static_cast<ptrdiff_t>(y + dy) * mark.Width + x, scale,
                        kMarkInk);
          }
        }
      }
    }
  }
  return mark;
}

}  // namespace wellenfloh
