// wellenfloh-sprite-sheet GAME_DIR OUT.png
// A contact sheet of the sixteen sprite files as the game draws them: each
// on water, labelled, two times across and five times down, close to the
// shape of an EGA pixel on a 4:3 monitor.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/sprite_table.h"
#include "machines/headless/headless_backend.h"
#include "machines/desktop/png_file.h"
#include "pc/colors.h"
#include "pc/font.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "startup/startup.h"

using namespace wellenfloh;

namespace {

constexpr int kScaleX = 2, kScaleY = 5;
constexpr int kSheetWidth = 1400, kGap = 16, kLabelHeight = 24;
constexpr uint8_t kWater = LightBlue, kLabel = White, kBackground = Blue;

struct Canvas {
  int Width, Height;
  std::vector<uint8_t> Index;
  // Points outside the canvas are dropped, so a caller may draw across an edge without clipping
  // first.
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < Width && y < Height) Index[static_cast<size_t>(y) * Width + x] = c;
  }
};

// Draws each font pixel as a 2 x 2 block, so a character takes 16 x 16 canvas pixels. The counter
// d runs through the block: d % 2 gives the column and d / 2 the row. Bit 7 of a glyph byte is the
// leftmost pixel. Unset pixels are left alone and the background shows through.
void DrawLabel(Canvas& canvas, int x, int y, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char* glyph = kFont8x8[static_cast<unsigned char>(text[i])];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (glyph[row] & (0x80 >> col))
          for (int d = 0; d < 4; ++d)
            canvas.Set(x + static_cast<int>(i) * 16 + col * 2 + d % 2, y + row * 2 + d / 2, kLabel);
  }
}

struct Size {
  int Width, Height;
};

Size PictureSize(ImageBlock block) { return {ImageWidth(block.Bytes), ImageHeight(block.Bytes)}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wellenfloh-sprite-sheet GAME_DIR OUT.png\n");
    return 1;
  }
  const std::string out = argv[2];
  if (::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "wellenfloh-sprite-sheet: cannot enter %s\n", argv[1]);
    return 1;
  }
  HeadlessBackend backend(HeadlessBackend::Options{});
  Machine machine(backend);
  MachineScope scope(machine);
  std::string console;  // the banner; shown only if loading fails
  machine.Console = [&](std::string_view text) { console += text; };
  try {
    StartUp();
    InitGraphics();
  } catch (const ProgramEnd& end) {
    std::fputs(console.c_str(), stderr);
    // A start-up that ends with code 0 still produced no sheet, so it is reported as 1.
    return end.Code == 0 ? 1 : end.Code;
  }

  // Lay the pictures out in rows.
  struct Place {
    int X, Y;
  };
  // This pass only measures, since the canvas height is known once the last row is laid out. The
  // drawing pass below looks up places by the same slot number.
  std::vector<Place> places;
  int x = kGap, y = kGap, rowHeight = 0;
  for (int slot = 0; slot < kSpriteCount; ++slot) {
    const Size size = PictureSize(SpriteTable.Slots[slot]);
    const int w = size.Width * kScaleX, h = size.Height * kScaleY + kLabelHeight;
    if (x + w + kGap > kSheetWidth) {
      x = kGap;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    places.push_back({x, y});
    // A narrow picture still takes 200 pixels, enough for a label of 12 characters at 16 pixels
    // each (192). A picture 104 pixels wide takes 208, so from x = 16 the next one starts at 240.
    x += std::max(w, 200) + kGap;
    rowHeight = std::max(rowHeight, h);
  }
  // rowHeight is reset only on a wrap, so here it still holds the height of the last row.
  Canvas canvas{kSheetWidth, y + rowHeight + kGap, {}};
  canvas.Index.assign(static_cast<size_t>(canvas.Width) * canvas.Height, kBackground);

  SetFillStyle(SolidFill, kWater);
  for (int slot = 0; slot < kSpriteCount; ++slot) {
    const ImageBlock block = SpriteTable.Slots[slot];
    const Size size = PictureSize(block);
    // Page 0 serves as scratch space for one picture at a time. Filling it with water first
    // removes the previous picture before the pixels are read back.
    Bar(0, 0, 639, 199);
    PutImage(0, 0, block, NormalPut);
    const Place at = places[slot];
    DrawLabel(canvas, at.X, at.Y, kSpriteFiles[slot].Name);
    // Rows stop at the screen height because the page holds no more. Each screen pixel becomes a
    // block 2 wide and 5 high: for a picture placed at (16, 16), pixel (3, 2) fills x 22 to 23 and
    // y 50 to 54, below the 24-pixel label strip.
    for (int py = 0; py < std::min<int>(size.Height, kScreenHeight); ++py)
      for (int px = 0; px < size.Width; ++px)
        for (int dy = 0; dy < kScaleY; ++dy)
          for (int dx = 0; dx < kScaleX; ++dx)
            canvas.Set(at.X + px * kScaleX + dx, at.Y + kLabelHeight + py * kScaleY + dy,
                       machine.Display.Pages[0][py][px]);
  }

  // The canvas holds palette numbers; the PNG writer gets three bytes for each, row by row from
  // the top.
  std::vector<uint8_t> rgb;
  rgb.reserve(canvas.Index.size() * 3);
  for (uint8_t c : canvas.Index)
    rgb.insert(rgb.end(), {kEgaPalette[c].R, kEgaPalette[c].G, kEgaPalette[c].B});
  if (!WritePngRgb(out, canvas.Width, canvas.Height, rgb)) {
    std::fprintf(stderr, "wellenfloh-sprite-sheet: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
