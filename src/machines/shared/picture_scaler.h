#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "pc/screen.h"

namespace wellenfloh {

// A rectangle of pixels, of the page or of a window.
struct PixelRect {
  int X = 0, Y = 0, W = 0, H = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// An EGA monitor showed the 640 x 200 picture at 4:3, each pixel 2.4 times
// as tall as wide.
constexpr int kAspectWidth = 4, kAspectHeight = 3;

// The biggest 4:3 rectangle in width x height, centred.
constexpr PixelRect Letterbox(int width, int height) {
  PixelRect r{0, 0, width, height};
  if (width * kAspectHeight > height * kAspectWidth) {
    r.W = height * kAspectWidth / kAspectHeight;
  } else {
    r.H = width * kAspectHeight / kAspectWidth;
  }
  r.X = (width - r.W) / 2;
  r.Y = (height - r.H) / 2;
  return r;
}

// The smallest rectangle holding every pixel in which now and before differ;
// false if they are alike.
inline bool FindChange(const Screen::Page& now, const Screen::Page& before, PixelRect& change) {
  int left = kScreenWidth, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (std::memcmp(now[y].data(), before[y].data(), kScreenWidth) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int x = 0;
    while (now[y][x] == before[y][x]) ++x;
    left = std::min(left, x);
    x = kScreenWidth - 1;
    while (now[y][x] == before[y][x]) --x;
    right = std::max(right, x);
  }
  if (top < 0) return false;
  change = {left, top, right - left + 1, bottom - top + 1};
  return true;
}

// The picture at the window's size. Every EGA pixel is first magnified to a
// block of whole pixels at least as big as it is shown, so that all rows and
// columns are alike, and that is then sampled smoothly down to the window.
// Both steps fold into one blend of at most four EGA pixels for each window
// pixel, and only the window pixels that changed EGA pixels reach are drawn
// again.
class PictureScaler {
 public:
  void Resize(int width, int height) {
    columns_ = Taps(width, kScreenWidth);
    rows_ = Taps(height, kScreenHeight);
    blends_.clear();
    rowBlends_.clear();
    std::array<int16_t, 257> blendOfWeight;
    blendOfWeight.fill(-1);
    for (const Tap& row : rows_) {
      int16_t& blend = blendOfWeight[row.Weight];
      if (blend < 0) {
        blend = static_cast<int16_t>(blends_.size());
        blends_.push_back(RowBlend::Of(row.Weight));
      }
      rowBlends_.push_back(blend);
    }
  }
  int Width() const { return static_cast<int>(columns_.size()); }
  int Height() const { return static_cast<int>(rows_.size()); }

  // The window pixels that the EGA pixels in change are blended into.
  PixelRect Reach(const PixelRect& change) const {
    const auto [left, right] = Span(columns_, change.X, change.X + change.W - 1);
    const auto [top, bottom] = Span(rows_, change.Y, change.Y + change.H - 1);
    return {left, top, right - left + 1, bottom - top + 1};
  }

  // Draws the window pixels of area as 32-bit XRGB rows of pitch bytes.
  void Draw(const Screen::Page& page, const PixelRect& area, uint8_t* pixels, int pitch) const {
    for (int y = 0; y < area.H; ++y) {
      const Tap& row = rows_[area.Y + y];
      auto* out = reinterpret_cast<uint32_t*>(pixels + y * pitch);
      // Most window rows are whole rows of one EGA row, like the row above.
      if (y > 0 && row.Weight == 0 && rows_[area.Y + y - 1].Weight == 0 &&
          rows_[area.Y + y - 1].First == row.First) {
        std::memcpy(out, pixels + (y - 1) * pitch, static_cast<size_t>(area.W) * sizeof(uint32_t));
        continue;
      }
      const RowBlend& blend = blends_[rowBlends_[area.Y + y]];
      const uint8_t* upper = page[row.First].data();
      const uint8_t* lower = page[row.Second].data();
      const auto pair = [&](int16_t column) {
        return (upper[column] & 15) << 4 | (lower[column] & 15);
      };
      for (int x = 0; x < area.W; ++x) {
        const Tap& column = columns_[area.X + x];
        const int left = pair(column.First);
        if (column.Weight == 0) {
          out[x] = blend.Shown[left];
          continue;
        }
        const Channels& l = blend.Mixed[left];
        const Channels& r = blend.Mixed[pair(column.Second)];
        const auto mix = [&](int c) {
          return (uint32_t{l[c]} * (256 - column.Weight) + uint32_t{r[c]} * column.Weight +
                  32768) >>
                 16;
        };
        out[x] = mix(0) << 16 | mix(1) << 8 | mix(2);
      }
    }
  }

 private:
  // A window pixel on one axis: the two EGA pixels it lies between and how
  // much of the second it takes, out of 256.
  struct Tap {
    int16_t First, Second;
    uint16_t Weight;
  };

  // Red, green and blue of two EGA colours, one above the other, blended by
  // a row's weight and not yet rounded: 256 times the colour.
  using Channels = std::array<uint16_t, 3>;

  // Every pair of EGA colours (the upper one times 16 plus the lower) as a
  // row of one weight blends them: the blend, and the colour it shows where
  // the column takes one EGA pixel only. The blend is the same in both
  // directions, so a column's weight blends two of these.
  struct RowBlend {
    std::array<Channels, 256> Mixed;
    std::array<uint32_t, 256> Shown;

    static RowBlend Of(uint16_t weight) {
      RowBlend blend;
      for (int pair = 0; pair < 256; ++pair) {
        const Rgb& a = kEgaPalette[pair >> 4];
        const Rgb& c = kEgaPalette[pair & 15];
        Channels& mixed = blend.Mixed[static_cast<size_t>(pair)];
        mixed = {static_cast<uint16_t>(a.R * (256 - weight) + c.R * weight),
                 static_cast<uint16_t>(a.G * (256 - weight) + c.G * weight),
                 static_cast<uint16_t>(a.B * (256 - weight) + c.B * weight)};
        const auto shown = [&](int channel) {
          return (uint32_t{mixed[channel]} * 256 + 32768) >> 16;
        };
        blend.Shown[static_cast<size_t>(pair)] = shown(0) << 16 | shown(1) << 8 | shown(2);
      }
      return blend;
    }
  };

  static std::vector<Tap> Taps(int size, int egaPixels) {
    const int magnify = std::max(1, (size + egaPixels - 1) / egaPixels);
    const int magnified = egaPixels * magnify;
    std::vector<Tap> taps(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
      // The window pixel's centre, in pixels of the magnified picture.
      const double at = (i + 0.5) * magnified / size - 0.5;
      const int below = static_cast<int>(std::floor(at));
      const auto first = static_cast<int16_t>(std::clamp(below, 0, magnified - 1) / magnify);
      const auto second = static_cast<int16_t>(std::clamp(below + 1, 0, magnified - 1) / magnify);
      const auto weight =
          first == second ? uint16_t{0} : static_cast<uint16_t>(std::lround((at - below) * 256));
      taps[static_cast<size_t>(i)] = {first, second, weight};
    }
    return taps;
  }

  // The first and last window pixel that takes anything from EGA pixels
  // first to last.
  static std::pair<int, int> Span(const std::vector<Tap>& taps, int first, int last) {
    int from = 0;
    while (from + 1 < static_cast<int>(taps.size()) && taps[from].Second < first) ++from;
    int to = static_cast<int>(taps.size()) - 1;
    while (to > from && taps[to].First > last) --to;
    return {from, to};
  }

  std::vector<Tap> columns_, rows_;
  // Each window row's blend, of the blends of every row weight there is.
  std::vector<RowBlend> blends_;
  std::vector<int16_t> rowBlends_;
};

}  // namespace wellenfloh
