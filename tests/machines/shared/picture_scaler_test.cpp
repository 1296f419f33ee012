#include "machines/shared/picture_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace wellenfloh {
namespace {

TEST(Letterbox, FitsTheBiggestCentredFourByThreeRectangle) {
  struct Case {
    int Width, Height;
    PixelRect Area;
  };
  const Case cases[] = {
      {1280, 960, {0, 0, 1280, 960}},      // exactly 4:3
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {800, 800, {0, 100, 800, 600}},      // tall: bars above and below
      {321, 240, {0, 0, 320, 240}},        // an odd pixel left over
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Letterbox(c.Width, c.Height), c.Area) << c.Width << " x " << c.Height;
  }
}

struct Drawn {
  PictureScaler Scaler;
  std::vector<uint32_t> Pixels;
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Scaler.Width() + x]; }
};

// The page, white at (x, y) and black elsewhere, at width x height.
Drawn DrawDot(int width, int height, int x, int y) {
  Drawn d;
  d.Scaler.Resize(width, height);
  Screen::Page page{};
  page[y][x] = 15;
  d.Pixels.resize(static_cast<size_t>(width) * height);
  d.Scaler.Draw(page, {0, 0, width, height}, reinterpret_cast<uint8_t*>(d.Pixels.data()),
                width * static_cast<int>(sizeof(uint32_t)));
  return d;
}

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;

TEST(PictureScaler, MagnifiesByWholePixelsWhereTheWindowAllows) {
  // 1280 columns are exactly two per EGA column: every one is crisp.
  const Drawn d = DrawDot(1280, 960, 10, 50);
  ASSERT_EQ(d.Scaler.Width(), 1280);
  ASSERT_EQ(d.Scaler.Height(), 960);
  const int middle = 50 * 960 / 200 + 2;
  EXPECT_EQ(d.At(19, middle), kBlack);
  EXPECT_EQ(d.At(20, middle), kWhite);
  EXPECT_EQ(d.At(21, middle), kWhite);
  EXPECT_EQ(d.At(22, middle), kBlack);
  // 960 rows are 4.8 per EGA row: whole rows of white, and at most one
  // blended row at each edge.
  int white = 0, blended = 0;
  for (int y = 0; y < 960; ++y) {
    const uint32_t p = d.At(20, y);
    white += p == kWhite;
    blended += p != kWhite && p != kBlack;
  }
  EXPECT_GE(white, 4);
  EXPECT_LE(blended, 2);
  EXPECT_EQ(white + blended >= 5 && white + blended <= 6, true);
}

TEST(PictureScaler, BlendsOnlyTheNeighboursOfADotBelowTwiceTheSize) {
  // At 800 x 600 each EGA column is 1.25 window columns: a dot is one crisp
  // column at most and touches no column beyond its neighbours.
  const Drawn d = DrawDot(800, 600, 100, 100);
  const int middle = 100 * 600 / 200 + 1;
  int lit = 0;
  for (int x = 0; x < 800; ++x) {
    if (d.At(x, middle) != kBlack) {
      ++lit;
      EXPECT_GE(x, 124);
      EXPECT_LE(x, 127);
    }
  }
  EXPECT_GE(lit, 1);
}

TEST(PictureScaler, ReachesTheWindowPixelsAChangeIsBlendedInto) {
  PictureScaler scaler;
  scaler.Resize(1280, 960);
  const PixelRect reach = scaler.Reach({10, 50, 1, 1});
  EXPECT_LE(reach.X, 20);
  EXPECT_GE(reach.X + reach.W, 22);
  EXPECT_GE(reach.X, 19);
  EXPECT_LE(reach.X + reach.W, 23);
  EXPECT_LE(reach.Y, 240);
  EXPECT_GE(reach.Y + reach.H, 245);
}

TEST(FindChange, BoundsEveryDifferingPixel) {
  Screen::Page before{}, now{};
  PixelRect change;
  EXPECT_FALSE(FindChange(now, before, change));
  now[20][300] = 4;
  now[120][7] = 4;
  ASSERT_TRUE(FindChange(now, before, change));
  EXPECT_EQ(change, (PixelRect{7, 20, 294, 101}));
}

}  // namespace
}  // namespace wellenfloh
