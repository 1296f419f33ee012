#include "reliability/sprite_drawing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "pc/graphics.h"
#include "pc/machine.h"

// The checks are plain loops kept out of a fuzzer's coverage: they judge the
// drawing and are no part of what is being explored.
#if defined(__clang__)
#define NOT_EXPLORED __attribute__((no_sanitize("coverage")))
#else
#define NOT_EXPLORED
#endif

namespace wellenfloh::test {
namespace {

// Never a colour index: marks the pixels a put must leave alone.
constexpr uint8_t kUntouched = 0xFF;

struct Place {
  int32_t X, Y;
};

int32_t Clamp16(int32_t v) { return std::clamp<int32_t>(v, INT16_MIN, INT16_MAX); }

// Around the edges where PutImage switches between drawing all, part and
// nothing of a picture of that size, and far off the screen.
std::array<Place, kDrawPlaces> PlacesFor(int32_t width, int32_t height) {
  std::array<Place, kDrawPlaces> places = {{
      {0, 0},
      {kScreenWidth - width, 0},
      {kScreenWidth + 1 - width, 0},
      {-1, 0},
      {0, -1},
      {0, kScreenHeight - height},
      {0, 199},
      {0, 200},
      {320, 100},
      {-width, -height},
      {INT16_MAX, INT16_MAX},
      {INT16_MIN, INT16_MIN},
  }};
  for (Place& at : places) at = {Clamp16(at.X), Clamp16(at.Y)};
  return places;
}

void Put(Place at, ImageBlock block, PutMode mode) {
  PutImage(static_cast<int16_t>(at.X), static_cast<int16_t>(at.Y), block, mode);
}

NOT_EXPLORED bool Untouched(const uint8_t* from, const uint8_t* to) {
  static const std::vector<uint8_t> row(kScreenWidth, kUntouched);
  return to <= from || std::memcmp(from, row.data(), static_cast<size_t>(to - from)) == 0;
}

NOT_EXPLORED bool AllColors(const uint8_t* from, const uint8_t* to) {
  for (const uint8_t* p = from; p < to; ++p) {
    if (*p > 15) return false;
  }
  return true;
}

NOT_EXPLORED std::string CheckedPut(Screen::Page& page, ImageBlock block, Place at) {
  const std::string where = " (put at " + std::to_string(at.X) + ", " + std::to_string(at.Y) + ")";
  const int32_t width = ImageWidth(block.Bytes), height = ImageHeight(block.Bytes);
  const auto held =
      static_cast<int32_t>((block.Size - kImageHeaderBytes) / (4 * ImagePlaneRowBytes(width)));
  const bool shown = at.X >= 0 && at.Y >= 0 && at.X + width - 1 <= kScreenWidth - 1;
  const int32_t rows =
      shown ? std::clamp(std::min(height, held), 0, std::max(0, kScreenHeight - at.Y)) : 0;

  for (auto& row : page) std::memset(row.data(), kUntouched, row.size());
  Put(at, block, NormalPut);
  static Screen::Page drawn;
  drawn = page;
  for (int32_t y = 0; y < kScreenHeight; ++y) {
    const uint8_t* line = page[y].data();
    if (y < at.Y || y >= at.Y + rows) {
      if (!Untouched(line, line + kScreenWidth)) return "a row outside the picture changed" + where;
      continue;
    }
    if (!Untouched(line, line + at.X) || !Untouched(line + at.X + width, line + kScreenWidth)) {
      return "a pixel beside the picture changed" + where;
    }
    if (!AllColors(line + at.X, line + at.X + width))
      return "a pixel of the picture was not drawn" + where;
  }
  Put(at, block, NotPut);
  for (int32_t y = at.Y; y < at.Y + rows; ++y) {
    for (int32_t x = at.X; x < at.X + width; ++x) {
      if (page[y][x] != 15 - drawn[y][x]) return "NotPut is not the inverse of NormalPut" + where;
    }
  }
  return {};
}

}  // namespace

std::string DrawEverywhere(ImageBlock block, uint8_t checkedPlace) {
  if (block.Size < kImageHeaderBytes) {
    // Too short even for a header: nothing to draw, nothing to read.
    PutImage(0, 0, block, NormalPut);
    PutImage(0, 0, block, NotPut);
    return {};
  }
  const auto places = PlacesFor(ImageWidth(block.Bytes), ImageHeight(block.Bytes));
  for (const Place& at : places) {
    Put(at, block, NormalPut);
    Put(at, block, NotPut);
  }
  Machine& m = CurrentMachine();
  return CheckedPut(m.Display.Pages[m.Display.ActivePage], block,
                    places[checkedPlace % kDrawPlaces]);
}

}  // namespace wellenfloh::test
