#pragma once

#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wellenfloh {

// A short text of the machine's own ("PAUSE", the loudness, a screenshot's
// note, the end screen's hint), drawn in our 8 x 8 font, white on a black
// box with a margin of half a character, every font pixel scale x scale
// pixels. The machine lays it over its picture of the game's page; the page
// itself is never drawn on.
struct MarkPicture {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Xrgb;  // rows top to bottom
};

constexpr uint32_t kMarkInk = 0xFFFFFF, kMarkBox = 0x000000;

// The mark for UTF-8 text, at most width pixels wide: a text too long for
// one line goes on in lines below, broken at spaces (a word longer than a
// line between characters), so that a narrow picture shows all of it.
// Characters the font lacks show as blanks.
MarkPicture DrawMark(std::string_view utf8, int scale, int width = INT_MAX);

// The scale for a picture of the page pictureWidth pixels wide: a font pixel
// as wide as an EGA pixel shows, at least one pixel.
int MarkScale(int pictureWidth);
// How far the mark stands in from the picture's corner: half a character.
int MarkInset(int scale);

}  // namespace wellenfloh
