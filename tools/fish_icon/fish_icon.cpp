// wellenfloh-fish-icon [--maskable] SPRITE_DIR SIZE OUT.png
// wellenfloh-fish-icon DRAWN.xpm SIZE OUT.png
// The game's icon: the fish the player steers, cut from its sprite picture
// (the water around it made transparent), shown at the shape an EGA monitor
// gave it and fitted into a SIZE x SIZE square. A maskable icon, which a
// phone's launcher cuts to its own shape, is the fish in water, all of it
// within the circle in the middle that every such shape keeps. Every icon pixel is one
// colour of the picture or fully transparent: enlarged, each takes the
// picture pixel under it; reduced, the colour that covers most of its area.
// The smallest sizes are drawn by hand instead (DRAWN.xpm, SIZE x SIZE on
// the same water), since a reduced fish loses its eye and a tail that is
// only outline vanishes on a dark panel: these are only cut out.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/sprite_table.h"
#include "machines/shared/picture_scaler.h"
#include "machines/desktop/png_file.h"
#include "pc/colors.h"
#include "pc/screen.h"
#include "sprite_catalog.h"
#include "xpm.h"

using namespace wellenfloh;
using spritec::IndexedPicture;

namespace {

constexpr SpriteId kPlayerFish = Spr01;
// A screen pixel is this much taller than wide: 640 x 200 shown at 4:3.
constexpr double kPixelAspect =
    double{kScreenWidth} * kAspectHeight / (double{kScreenHeight} * kAspectWidth);
constexpr int kTransparent = 16;  // beside the sixteen colour indices
constexpr int kSmallest = 16, kLargest = 1024;

// The picture's pixels as colour indices, with the water that reaches the
// picture's edge as kTransparent; water enclosed by the fish stays water.
std::vector<int> CutOut(const IndexedPicture& picture) {
  std::vector<int> cut(picture.Pixels.begin(), picture.Pixels.end());
  std::vector<std::pair<int, int>> open;
  auto reach = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= picture.Width || y >= picture.Height) return;
    int& pixel = cut[static_cast<size_t>(y) * picture.Width + x];
    if (pixel != LightBlue) return;
    pixel = kTransparent;
    open.emplace_back(x, y);
  };
  for (int x = 0; x < picture.Width; ++x) reach(x, 0), reach(x, picture.Height - 1);
  for (int y = 0; y < picture.Height; ++y) reach(0, y), reach(picture.Width - 1, y);
  while (!open.empty()) {
    const auto [x, y] = open.back();
    open.pop_back();
    reach(x - 1, y), reach(x + 1, y), reach(x, y - 1), reach(x, y + 1);
  }
  return cut;
}

struct Box {
  int Left, Top, Width, Height;
};

// The smallest rectangle around every pixel that is not transparent.
Box Bounds(const std::vector<int>& cut, int width, int height) {
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (cut[static_cast<size_t>(y) * width + x] != kTransparent) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  return {left, top, right - left + 1, bottom - top + 1};
}

// The share of [from, from + 1) in picture units that falls on pixel p.
double Overlap(double from, double to, int p) {
  return std::max(0.0, std::min(to, p + 1.0) - std::max(from, static_cast<double>(p)));
}

bool Transparent(const std::vector<int>& pixels, int width, int height, int x, int y) {
  return x < 0 || y < 0 || x >= width || y >= height ||
         pixels[static_cast<size_t>(y) * width + x] == kTransparent;
}

bool OnEdge(const std::vector<int>& pixels, int width, int height, int x, int y) {
  return !Transparent(pixels, width, height, x, y) &&
         (Transparent(pixels, width, height, x - 1, y) ||
          Transparent(pixels, width, height, x + 1, y) ||
          Transparent(pixels, width, height, x, y - 1) ||
          Transparent(pixels, width, height, x, y + 1));
}

// The colour the picture draws its outline in: the commonest on its edge.
int OutlineColour(const std::vector<int>& cut, int width, int height) {
  std::array<int, kTransparent> count{};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (OnEdge(cut, width, height, x, y)) ++count[cut[static_cast<size_t>(y) * width + x]];
  return static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
}

std::vector<uint8_t> Rgba(const std::vector<int>& icon) {
  std::vector<uint8_t> rgba(icon.size() * 4, 0);
  for (size_t i = 0; i < icon.size(); ++i) {
    if (icon[i] == kTransparent) continue;
    const Rgb c = kEgaPalette[icon[i]];
    rgba[i * 4] = c.R, rgba[i * 4 + 1] = c.G, rgba[i * 4 + 2] = c.B, rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

// The share of a maskable icon's side that no launcher's shape cuts into.
constexpr double kMaskableSafeZone = 0.8;

std::vector<uint8_t> DrawIcon(const std::vector<int>& cut, int width, int height, Box fish,
                              int size, bool maskable) {
  // A margin of one sixteenth around the fish, as icon themes keep.
  const double room = size - 2.0 * std::max(1, size / 16);
  const double scale =
      maskable ? kMaskableSafeZone * size / std::hypot(fish.Width, fish.Height * kPixelAspect)
               : room / std::max(static_cast<double>(fish.Width), fish.Height * kPixelAspect);
  const int across = std::max(1, static_cast<int>(fish.Width * scale + 0.5));
  const int down = std::max(1, static_cast<int>(fish.Height * kPixelAspect * scale + 0.5));
  const int left = (size - across) / 2, top = (size - down) / 2;
  const double stepX = static_cast<double>(fish.Width) / across,
               stepY = static_cast<double>(fish.Height) / down;

  std::vector<int> icon(static_cast<size_t>(size) * size, kTransparent);
  for (int v = 0; v < down; ++v) {
    for (int u = 0; u < across; ++u) {
      const double x0 = u * stepX, x1 = x0 + stepX, y0 = v * stepY, y1 = y0 + stepY;
      std::array<double, kTransparent + 1> cover{};
      for (int y = static_cast<int>(y0); y < y1 && y < fish.Height; ++y)
        for (int x = static_cast<int>(x0); x < x1 && x < fish.Width; ++x)
          cover[cut[static_cast<size_t>(fish.Top + y) * width + fish.Left + x]] +=
              Overlap(x0, x1, x) * Overlap(y0, y1, y);
      icon[static_cast<size_t>(top + v) * size + left + u] =
          static_cast<int>(std::max_element(cover.begin(), cover.end()) - cover.begin());
    }
  }
  // Reduced, the picture's one-pixel outline mostly falls between icon
  // pixels; the icon draws it again around its own edge.
  if (stepX > 1.0) {
    const int outline = OutlineColour(cut, width, height);
    std::vector<int> outlined = icon;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (OnEdge(icon, size, size, x, y)) outlined[static_cast<size_t>(y) * size + x] = outline;
    icon = outlined;
  }
  if (maskable) std::replace(icon.begin(), icon.end(), int{kTransparent}, int{LightBlue});
  return Rgba(icon);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw spritec::SpriteError("cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  const bool maskable = argc > 1 && std::string(argv[1]) == "--maskable";
  if (maskable) --argc, ++argv;
  const int size = argc == 4 ? std::atoi(argv[2]) : 0;
  if (size < kSmallest || size > kLargest) {
    std::fprintf(stderr,
                 "usage: wellenfloh-fish-icon [--maskable] SPRITE_DIR|DRAWN.xpm SIZE OUT.png  "
                 "(SIZE %d to %d)\n",
                 kSmallest, kLargest);
    return 1;
  }
  const std::string given = argv[1];
  const bool drawn = given.ends_with(".xpm");
  const std::string source =
      drawn ? given : given + "/" + spritec::SpriteCatalog()[kPlayerFish].SourceName();
  try {
    const IndexedPicture picture = spritec::ReadXpmPicture(ReadText(source));
    const std::vector<int> cut = CutOut(picture);
    const Box fish = Bounds(cut, picture.Width, picture.Height);
    if (fish.Width <= 0) throw spritec::SpriteError("nothing but water");
    if (drawn && (picture.Width != size || picture.Height != size))
      throw spritec::SpriteError("not " + std::to_string(size) + " x " + std::to_string(size));
    const std::vector<uint8_t> icon =
        drawn ? Rgba(cut) : DrawIcon(cut, picture.Width, picture.Height, fish, size, maskable);
    if (!WritePngRgba(argv[3], size, size, icon)) {
      std::fprintf(stderr, "wellenfloh-fish-icon: cannot write %s\n", argv[3]);
      return 1;
    }
  } catch (const spritec::SpriteError& e) {
    std::fprintf(stderr, "wellenfloh-fish-icon: %s: %s\n", source.c_str(), e.what());
    return 1;
  }
  return 0;
}
