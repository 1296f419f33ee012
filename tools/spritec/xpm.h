#pragma once

// Reading the XPM pictures our sprites are drawn in.
//
// Both dialects that paint programs write are understood:
//   XPM3  the C source form: /* XPM */ static char *name[] = { "..." , ... };
//   XPM2  the plain form:    a first line "! XPM2", then one line per string.
// Any number of characters per pixel is allowed (our pictures use 1 or 2).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wellenfloh::spritec {

// Every refusal of the sprite compiler is one of these, with a message that
// can be shown to whoever drew the picture.
class SpriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An XPM as written: a palette of colour texts and one palette entry per pixel.
struct XpmPicture {
  struct Entry {
    std::string Key;     // the pixel characters, e.g. "." or "a#"
    std::string Colour;  // the colour as written for the "c" visual, e.g. "#5555FF" or "None"
  };
  int Width = 0;
  int Height = 0;
  std::vector<Entry> Palette;
  std::vector<uint16_t> Pixels;  // row-major, top row first; indices into Palette
};

// A picture in EGA colour indices 0 to 15, row-major, top row first.
struct IndexedPicture {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;

  uint8_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// Parses XPM2 or XPM3 text. Throws SpriteError on anything malformed.
XpmPicture ParseXpm(std::string_view text);

// The EGA index of a colour text if it names one of the 16 EGA colours exactly
// ("#5555FF", "#55f", "#55555555FFFF", "black", "white"); -1 otherwise.
int EgaIndexOfColour(std::string_view colour);

// Turns every palette entry into its EGA index. Throws SpriteError naming the
// first entry whose colour is not exactly an EGA colour (transparency included).
IndexedPicture ToIndexedPicture(const XpmPicture& xpm);

// Both steps at once.
IndexedPicture ReadXpmPicture(std::string_view text);

}  // namespace wellenfloh::spritec
