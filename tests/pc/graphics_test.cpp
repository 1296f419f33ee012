/*
 * Checks drawing by its effect on the pixels of an emulated 640 x 200 screen: image blocks, bars,
 * lines, text, the two pages and the start of graphics. The drawing calls take no machine as an
 * argument, so a TestMachine has to exist before the first of them. Most tests draw in a colour
 * found nowhere else on the screen and count its pixels, which shows clipping without comparing
 * whole pictures. SolidBlock builds image blocks by hand, so PutImage is also tested on blocks
 * that GetImage did not make.
 */
#include "pc/graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/cp437.h"
#include "pc/font.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::TestMachine;

// A block of width x height pixels, every pixel colour c.
std::vector<uint8_t> SolidBlock(int width, int height, uint8_t c) {
  std::vector<uint8_t> bytes(ImageBlockBytes(width, height), 0);
  // The header is two 16-bit words, low byte first, holding width and height less one: a 10 x 10
  // block starts 9, 0, 9, 0.
  bytes[0] = static_cast<uint8_t>(width - 1);
  bytes[1] = static_cast<uint8_t>((width - 1) >> 8);
  bytes[2] = static_cast<uint8_t>(height - 1);
  bytes[3] = static_cast<uint8_t>((height - 1) >> 8);
  const size_t rowBytes = ImagePlaneRowBytes(width);
  // Each row is stored as four planes one after the other, plane p carrying bit p of the colour.
  // The leftmost pixel is the top bit of its byte, so x = 9 is bit 0x40 of the plane row's second
  // byte.
  for (int r = 0; r < height; ++r)
    for (int p = 0; p < 4; ++p)
      if (c & (1 << p))
        for (int x = 0; x < width; ++x)
          bytes[4 + (4 * r + p) * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return bytes;
}

ImageBlock View(std::vector<uint8_t>& bytes) {
  // The view points into the caller's vector, which must outlive it and not be resized meanwhile;
  // GetImage writes through it. The length has to fit 16 bits.
  return {bytes.data(), static_cast<uint16_t>(bytes.size())};
}

int CountColor(const TestMachine& t, uint8_t color) {
  int n = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) n += t.Pixel(x, y) == color;
  return n;
}

TEST(PutImage, ClipsAsTheGameRelies) {
  struct Case {
    int x, y, expectedPixels;
  };
  // A 10 x 10 block: nothing when any part lies left, above or right of the
  // screen; rows below 199 are cut.
  const Case cases[] = {
      {0, 0, 100},     {630, 0, 100},  {631, 0, 0},    {-1, 0, 0},    {0, -1, 0},
      {100, 190, 100}, {100, 191, 90}, {100, 199, 10}, {100, 200, 0}, {100, 3000, 0},
  };
  // At x = 630 the last column is 639 and the block fits; at 631 it is dropped whole. At y = 191
  // the nine rows down to 199 remain, 90 pixels.
  for (const Case& c : cases) {
    TestMachine t;
    auto block = SolidBlock(10, 10, 14);
    PutImage(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), View(block), NormalPut);
    EXPECT_EQ(CountColor(t, 14), c.expectedPixels) << "at " << c.x << "," << c.y;
  }
}

TEST(PutImage, NeverReadsPastTheBlock) {
  TestMachine t;
  // The header claims 10 rows, the block holds 3 whole rows and a part.
  auto block = SolidBlock(16, 10, 12);
  // The header, three rows of four planes at 2 bytes each, and 5 of the fourth row's 8 bytes.
  // Those 5 reach only into plane 2, so a part row drawn from them would not be colour 12; the
  // count of colour 0 at the end would catch it.
  block.resize(4 + 3 * 4 * 2 + 5);
  PutImage(0, 0, View(block), NormalPut);
  EXPECT_EQ(CountColor(t, 12), 3 * 16);
  // Headers of 65536 x 65536 and blocks shorter than a header draw nothing.
  std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
  PutImage(0, 50, View(huge), NormalPut);
  std::vector<uint8_t> stub = {1, 0, 1};
  PutImage(0, 50, View(stub), NormalPut);
  EXPECT_EQ(CountColor(t, 0), kScreenWidth * kScreenHeight - 3 * 16);
}

TEST(PutImage, NotPutInvertsEveryColour) {
  TestMachine t;
  auto block = SolidBlock(8, 1, 9);
  // Inverting works on the four colour bits: 9 is 1001, which becomes 0110, or 6.
  PutImage(0, 0, View(block), NotPut);
  EXPECT_EQ(t.Pixel(0, 0), 6);
  EXPECT_EQ(t.Pixel(7, 0), 6);
}

TEST(GetImage, RoundTripRestoresTheRectangleBitForBit) {
  TestMachine t;
  // The pattern is written straight into the page, not drawn, and runs through all 16 colours, so
  // a plane lost or swapped on the way would show.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      t.machine.Display.Pages[0][y][x] = static_cast<uint8_t>((x * 7 + y * 3) & 15);
  // 401 pixels take 51 bytes a plane, 204 a row; 101 rows make 20604, and 6 more give 20610.
  const uint16_t size = ImageSize(100, 75, 500, 175);
  EXPECT_EQ(size, 20610);
  std::vector<uint8_t> save(size);
  GetImage(100, 75, 500, 175, View(save));
  const auto before = t.machine.Display.Pages[0];
  // The rectangle is painted over in between, or a PutImage that did nothing would pass.
  SetFillStyle(SolidFill, 1);
  Bar(100, 75, 500, 175);
  PutImage(100, 75, View(save), NormalPut);
  EXPECT_EQ(t.machine.Display.Pages[0], before);
  EXPECT_EQ(save[0] | save[1] << 8, 400);
  EXPECT_EQ(save[2] | save[3] << 8, 100);
}

TEST(ImageSize, OfTheSaveUnderRectangles) {
  TestMachine t;
  EXPECT_EQ(ImageSize(100, 75, 500, 175), 20610);  // information box
  EXPECT_EQ(ImageSize(150, 108, 460, 150), 6714);  // start box
  EXPECT_EQ(ImageSize(0, 0, 40, 8), 222);          // score text
}

TEST(Bar, LineAndRectangleSkipWhatIsOffScreen) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2, expectedPixels;
  };
  // Both ends count, and corners may come in either order: 10 to 5 is six pixels each way, 36 in
  // all. An outline's corners count once: from -10 to 10 only the right and bottom sides show, 11
  // pixels each with one shared.
  const Case cases[] = {
      {"bar", 0, 0, 639, 200, 640 * 200},
      {"bar", 10, 10, 5, 5, 36},
      {"bar", -5, -5, 1, 1, 4},
      {"bar", 700, 0, 800, 10, 0},
      {"line", -1, 30, -1, 40, 0},
      {"line", 115, 98, 115, 88, 11},
      {"line", 635, 5, 645, 5, 5},
      {"rect", 150, 110, 460, 150, 2 * 311 + 2 * 39},
      {"rect", -10, -10, 10, 10, 11 + 11 - 1},
  };
  for (const Case& c : cases) {
    TestMachine t;
    SetFillStyle(SolidFill, 5);
    SetColor(5);
    const auto x1 = static_cast<int16_t>(c.x1), y1 = static_cast<int16_t>(c.y1);
    const auto x2 = static_cast<int16_t>(c.x2), y2 = static_cast<int16_t>(c.y2);
    if (std::string(c.what) == "bar") Bar(x1, y1, x2, y2);
    if (std::string(c.what) == "line") Line(x1, y1, x2, y2);
    if (std::string(c.what) == "rect") Rectangle(x1, y1, x2, y2);
    EXPECT_EQ(CountColor(t, 5), c.expectedPixels) << c.what << " " << c.x1 << "," << c.y1;
  }
}

TEST(OutTextXY, PaintsOnlyGlyphPixelsAtEachSize) {
  for (int16_t size : {1, 2, 5}) {
    TestMachine t;
    SetFillStyle(SolidFill, 9);
    Bar(0, 0, 639, 199);
    SetTextStyle(DefaultFont, HorizDir, size);
    SetColor(11);
    constexpr auto text = Cp437("Aä ß");
    OutTextXY(10, 20, text);
    int inked = 0;
    // The text holds code page 437 bytes, which index the font directly. The cast to unsigned
    // matters: ä is 0x84, negative where char is signed, and would index before the table.
    for (int i = 0; i < 4; ++i)
      for (int row = 0; row < 8; ++row)
        inked += __builtin_popcount(kFont8x8[static_cast<unsigned char>(text.Bytes[i])][row]);
    // Each glyph pixel becomes a square of size x size. The sum with colour 9 then shows that the
    // ground between the strokes was left alone.
    EXPECT_EQ(CountColor(t, 11), inked * size * size) << "size " << size;
    EXPECT_EQ(CountColor(t, 11) + CountColor(t, 9), 640 * 200);
    // Everything lies inside the text's cells, 8 * size pixels a character.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 640; ++x)
        if (t.Pixel(x, y) == 11) {
          EXPECT_GE(x, 10);
          EXPECT_LT(x, 10 + 4 * 8 * size);
          EXPECT_GE(y, 20);
          EXPECT_LT(y, 20 + 8 * size);
        }
  }
}

TEST(OutTextXY, GermanLettersHaveGlyphsOfTheirOwn) {
  for (char32_t c : {U'ä', U'ö', U'ü', U'Ä', U'Ö', U'Ü', U'ß'}) {
    const unsigned char code = Cp437FromUnicode(c);
    int ink = 0;
    for (int row = 0; row < 8; ++row) ink += kFont8x8[code][row] != 0;
    EXPECT_GT(ink, 0) << static_cast<int>(code);
  }
  EXPECT_NE(0, std::memcmp(kFont8x8[0x84], kFont8x8[0x61], 8));  // ä is not a plain a
  for (int c = 0x21; c < 0x7F; ++c) {
    int ink = 0;
    for (int row = 0; row < 8; ++row) ink += kFont8x8[c][row] != 0;
    EXPECT_GT(ink, 0) << c;
  }
}

TEST(OutTextXY, TextPastTheEdgesIsCut) {
  TestMachine t;
  SetTextStyle(DefaultFont, HorizDir, 5);
  SetColor(3);
  // At size 5 the two letters take 80 x 40 pixels, so the first text runs past the right and
  // bottom edges and the second starts beyond the left and top ones. Only the return of both calls
  // is asked for.
  OutTextXY(600, 180, "WW");
  OutTextXY(-30, -30, "WW");
  SUCCEED();
}

TEST(Graphics, CallsBeforeInitGraphEndTheProgram) {
  TestMachine t({}, Machine::kDefaultHeapBytes, false);
  // The runtime error arrives as a ProgramEnd exception carrying the exit code, so the test
  // outlives the end of the program it plays.
  try {
    Bar(0, 0, 1, 1);
    FAIL() << "Bar drew without graphics";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.Code, 1);
  }
  EXPECT_EQ(t.console, "BGI Error: Graphics not initialized (use InitGraph)\n");
}

TEST(Graphics, InitGraphFailsWithoutDisplayOrMemory) {
  HeadlessBackend::Options noDisplay;
  noDisplay.DisplayAvailable = false;
  TestMachine a(noDisplay);
  EXPECT_FALSE(a.machine.GraphicsOpen);
  // A failed start must leave the heap as it was.
  EXPECT_EQ(a.machine.Memory.FreeTotal(), Machine::kDefaultHeapBytes);

  // One byte short of the driver and its work buffer together fails; the exact sum succeeds and
  // leaves nothing free.
  TestMachine b({}, kGraphicsDriverBytes + kGraphicsWorkBufferBytes - 1);
  EXPECT_FALSE(b.machine.GraphicsOpen);
  TestMachine c({}, kGraphicsDriverBytes + kGraphicsWorkBufferBytes);
  EXPECT_TRUE(c.machine.GraphicsOpen);
  EXPECT_EQ(c.machine.Memory.FreeTotal(), 0u);
}

TEST(Graphics, PagesAreDrawnAndShownSeparately) {
  TestMachine t;
  SetActivePage(0);
  SetVisualPage(1);
  SetFillStyle(SolidFill, 9);
  Bar(0, 0, 639, 200);
  EXPECT_EQ(t.Pixel(5, 5, 0), 9);
  EXPECT_EQ(t.Pixel(5, 5, 1), 0);
  EXPECT_EQ(t.machine.Display.VisualPage, 1);
}

}  // namespace
}  // namespace wellenfloh
