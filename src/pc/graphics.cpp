/*
 * Draws in software into the current machine's Screen, whose pages hold one colour index from 0 to
 * 15 per byte. InitGraph must succeed first; it resets the colours, text size and pages that the
 * later calls share. Drawing goes to the active page, while the visual page is only recorded here.
 * GetImage and PutImage convert between those pixel bytes and the four bit planes of an image
 * block.
 */
#include "pc/graphics.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "pc/font.h"
#include "pc/machine.h"
#include "pc/services.h"

namespace wellenfloh {
namespace {

// InitGraph and RestoreCrtMode go round this check, since both must also work while graphics are
// closed.
Machine& OpenGraphics() {
  Machine& m = CurrentMachine();
  if (!m.GraphicsOpen) {
    WriteLine("BGI Error: Graphics not initialized (use InitGraph)");
    EndProgram(1);
  }
  return m;
}

Screen::Page& ActivePage(Machine& m) { return m.Display.Pages[m.Display.ActivePage]; }

bool OnScreen(int32_t x, int32_t y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// Clipping pixel by pixel lets text and lines run over any edge. The mask keeps every stored byte
// within 0 to 15.
void PlotPixel(Screen::Page& page, int32_t x, int32_t y, int16_t color) {
  if (OnScreen(x, y)) page[y][x] = static_cast<uint8_t>(color & 15);
}

// A number outside the range selects page 0, so the stored page is always a valid index.
int16_t PageNumber(int16_t page) { return page >= 0 && page < kPageCount ? page : 0; }

// Byte i of kSpreadBits[v] is 1 when pixel i (bit 0x80 >> i) of v is set.
constexpr auto kSpreadBits = [] {
  // For v = 0x81, bytes 0 and 7 become 1. A shift by a plane number, at most 3, stays inside each
  // byte.
  std::array<uint64_t, 256> table{};
  for (int v = 0; v < 256; ++v)
    for (int i = 0; i < 8; ++i)
      if (v & (0x80 >> i)) table[v] |= uint64_t{1} << (8 * i);
  return table;
}();

}  // namespace

void InitGraph(int16_t& driver, int16_t& mode, std::string_view /*driverPath*/) {
  Machine& m = CurrentMachine();
  driver = EGA;
  mode = EGALo;
  // The driver and its work buffer stay in memory for the rest of the run.
  Heap& heap = m.Memory;
  uint8_t* driverBytes = heap.TryAllocate(kGraphicsDriverBytes);
  uint8_t* buffer = driverBytes ? heap.TryAllocate(kGraphicsWorkBufferBytes) : nullptr;
  // The display is opened only once both blocks are held; on any failure, whatever was taken goes
  // back to the heap.
  if (buffer == nullptr || !m.Platform.OpenDisplay()) {
    if (buffer) heap.Release(buffer, kGraphicsWorkBufferBytes);
    if (driverBytes) heap.Release(driverBytes, kGraphicsDriverBytes);
    m.GraphicsOpen = false;
    return;
  }
  m.GraphicsOpen = true;
  m.Display = Screen{};
  m.FillColor = White;
  m.DrawColor = White;
  m.TextSize = 1;
}

void RestoreCrtMode() {
  Machine& m = CurrentMachine();
  // Closing twice does nothing, unlike drawing while closed, which ends the program.
  if (!m.GraphicsOpen) return;
  m.Platform.CloseDisplay();
  m.GraphicsOpen = false;
}

void SetActivePage(int16_t page) { OpenGraphics().Display.ActivePage = PageNumber(page); }

void SetVisualPage(int16_t page) { OpenGraphics().Display.VisualPage = PageNumber(page); }

void SetFillStyle(FillPattern /*pattern*/, int16_t color) { OpenGraphics().FillColor = color & 15; }

void SetColor(int16_t color) { OpenGraphics().DrawColor = color & 15; }

void SetTextStyle(TextFont /*font*/, TextDirection /*direction*/, int16_t size) {
  OpenGraphics().TextSize = std::clamp<int16_t>(size, 1, 10);
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  Machine& m = OpenGraphics();
  Screen::Page& page = ActivePage(m);
  const int32_t n = m.TextSize;
  int32_t left = x;
  for (char ch : text) {
    // Where char is signed, codes from 0x80 up would index the font with a negative number without
    // the cast.
    const unsigned char* glyph = kFont8x8[static_cast<unsigned char>(ch)];
    for (int32_t row = 0; row < 8; ++row) {
      for (int32_t col = 0; col < 8; ++col) {
        // Clear bits are skipped, so the background shows through between the strokes.
        if ((glyph[row] & (0x80 >> col)) == 0) continue;
        for (int32_t dy = 0; dy < n; ++dy) {
          for (int32_t dx = 0; dx < n; ++dx) {
            PlotPixel(page, left + col * n + dx, y + row * n + dy, m.DrawColor);
          }
        }
      }
    }
    left += 8 * n;
  }
}

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Machine& m = OpenGraphics();
  Screen::Page& page = ActivePage(m);
  const int32_t left = std::max<int32_t>(std::min(x1, x2), 0);
  const int32_t right = std::min<int32_t>(std::max(x1, x2), kScreenWidth - 1);
  const int32_t top = std::max<int32_t>(std::min(y1, y2), 0);
  const int32_t bottom = std::min<int32_t>(std::max(y1, y2), kScreenHeight - 1);
  // A bar wholly beside the screen, such as x 700 to 710, gives left 700 and right 639, a reversed
  // range for the fill. Rows need no such test, as their loop just does not run.
  if (left > right) return;
  for (int32_t y = top; y <= bottom; ++y) {
    std::fill(page[y].begin() + left, page[y].begin() + right + 1,
              static_cast<uint8_t>(m.FillColor));
  }
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Machine& m = OpenGraphics();
  Screen::Page& page = ActivePage(m);
  // Bresenham, both ends included; pixels off screen are skipped.
  int32_t x = x1, y = y1;
  const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int32_t err = dx + dy;
  for (;;) {
    PlotPixel(page, x, y, m.DrawColor);
    if (x == x2 && y == y2) break;
    // Both tests use this value from before either step. From (0,0) to (3,1), err starts at 2 and
    // the pixels are (0,0), (1,0), (2,1), (3,1).
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  OpenGraphics();
  const int32_t width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
  return static_cast<uint16_t>(ImageBlockBytes(width, height));
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ImageBlock block) {
  Machine& m = OpenGraphics();
  const Screen::Page& page = ActivePage(m);
  const int32_t left = std::min(x1, x2), top = std::min(y1, y2);
  const int32_t width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
  if (block.Size < kImageHeaderBytes) return;
  // The header states the full size even if fewer rows fit; PutImage works out again how many are
  // there.
  WriteImageSize(block.Bytes, width, height);
  const size_t rowBytes = ImagePlaneRowBytes(width);
  // Only rows that fit the block are stored.
  const int32_t rows =
      std::min<int32_t>(height, (block.Size - kImageHeaderBytes) / (kImagePlanes * rowBytes));
  // The loop below only sets bits, so the old contents must be cleared first.
  std::fill(block.Bytes + kImageHeaderBytes, block.Bytes + block.Size, 0);
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* rowStart = block.Bytes + ImageRowOffset(rowBytes, r);
    for (int32_t c = 0; c < width; ++c) {
      const int32_t sx = left + c, sy = top + r;
      const uint8_t color = OnScreen(sx, sy) ? page[sy][sx] : 0;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (c & 7));
      for (size_t p = 0; p < kImagePlanes; ++p) {
        if (color & (1 << p)) rowStart[p * rowBytes + c / 8] |= bit;
      }
    }
  }
}

void PutImage(int16_t x, int16_t y, ImageBlock block, PutMode mode) {
  Machine& m = OpenGraphics();
  Screen::Page& page = ActivePage(m);
  if (block.Size < kImageHeaderBytes) return;
  const int32_t width = ImageWidth(block.Bytes), height = ImageHeight(block.Bytes);
  // A picture crossing the left, top or right edge is not drawn at all; only the bottom edge
  // clips.
  if (x < 0 || y < 0 || x + width - 1 > kScreenWidth - 1) return;
  const size_t rowBytes = ImagePlaneRowBytes(width);
  // A header that claims more rows than the block holds draws only the rows
  // that are wholly there.
  const int32_t present =
      static_cast<int32_t>((block.Size - kImageHeaderBytes) / (kImagePlanes * rowBytes));
  // At y = 190 a picture 20 high draws 10 rows; below the screen the count is zero or negative and
  // nothing is drawn.
  const int32_t rows = std::min({height, present, kScreenHeight - int32_t{y}});
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* rowStart = block.Bytes + ImageRowOffset(rowBytes, r);
    uint8_t* line = page[y + r].data() + x;
    for (size_t b = 0; b < rowBytes; ++b) {
      // Eight pixels at once: each plane byte spread to one bit per pixel byte.
      uint64_t colors = 0;
      for (size_t p = 0; p < kImagePlanes; ++p)
        colors |= kSpreadBits[rowStart[p * rowBytes + b]] << p;
      // Inverts the four colour bits only: 5 becomes 10.
      if (mode == NotPut) colors ^= 0x0F0F0F0F0F0F0F0FULL;
      // At width 10 the second byte yields 2 pixels; its padding bits must not overwrite the
      // screen to the right.
      const int32_t count = std::min<int32_t>(8, width - static_cast<int32_t>(b) * 8);
      for (int32_t i = 0; i < count; ++i) line[b * 8 + i] = static_cast<uint8_t>(colors >> (8 * i));
    }
  }
}

}  // namespace wellenfloh
