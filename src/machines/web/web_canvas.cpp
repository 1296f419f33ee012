#include "machines/web/web_canvas.h"

#include <algorithm>
#include <cstring>

#include "machines/web/web_doorway.h"

namespace wellenfloh {
namespace {

// An XRGB pixel as a canvas keeps it: red, green, blue and opaque alpha in
// memory order, a 32-bit ABGR on the little-endian WebAssembly.
constexpr uint32_t CanvasPixel(uint32_t xrgb) {
  return 0xFF000000u | (xrgb & 0xFFu) << 16 | (xrgb & 0xFF00u) | (xrgb >> 16 & 0xFFu);
}

// Whether two pages are alike, eight pixels at a time: the program asks in
// every wait, and a byte loop over the page would cost more than the rest of
// the wait.
bool SamePage(const Screen::Page& a, const Screen::Page& b) {
  static_assert(sizeof(Screen::Page) % sizeof(uint64_t) == 0);
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  for (size_t i = 0; i < sizeof(Screen::Page); i += sizeof(uint64_t)) {
    uint64_t u, v;
    std::memcpy(&u, x + i, sizeof u);
    std::memcpy(&v, y + i, sizeof v);
    if (u != v) return false;
  }
  return true;
}

// The smallest rectangle holding both; an empty one holds nothing.
PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.W <= 0 || a.H <= 0) return b;
  if (b.W <= 0 || b.H <= 0) return a;
  const int left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
  const int right = std::max(a.X + a.W, b.X + b.W), bottom = std::max(a.Y + a.H, b.Y + b.H);
  return {left, top, right - left, bottom - top};
}

}  // namespace

PixelRect WebCanvas::Place() {
  const PageRoom room = PageRoomSize();
  return Letterbox(std::max(room.Width, 1), std::max(room.Height, 1));
}

bool WebCanvas::NeedsDrawing(const Screen::Page& page) const {
  return !loaded_ || markChanged_ || Place() != area_ || !SamePage(page, shown_);
}

bool WebCanvas::SetMark(std::string_view utf8) {
  if (utf8 == markText_) return false;
  markText_ = utf8;
  markChanged_ = true;
  return true;
}

PixelRect WebCanvas::MakeMark() {
  markChanged_ = false;
  if (markText_.empty()) return {};
  // On a dense screen (a phone's) the mark is as large as a CSS pixel's
  // font at least, or it could not be read.
  const int scale = std::max(MarkScale(scaler_.Width()), PagePixelRatio());
  const int inset = MarkInset(scale);
  mark_ = DrawMark(markText_, scale, scaler_.Width() - 2 * inset);
  // Kept in the canvas's order of colours, as the page's pixels are drawn.
  for (uint32_t& pixel : mark_.Xrgb) pixel = CanvasPixel(pixel);
  return {inset, inset, std::min(mark_.Width, scaler_.Width() - inset),
          std::min(mark_.Height, scaler_.Height() - inset)};
}

void WebCanvas::Show(const Screen::Page& page) {
  PixelRect reach;
  const PixelRect area = Place();
  if (area != area_) {
    area_ = area;
    scaler_.Resize(std::max(area.W, 1), std::max(area.H, 1));
    PagePlaceCanvas(area.X, area.Y, scaler_.Width(), scaler_.Height());
    reach = {0, 0, scaler_.Width(), scaler_.Height()};
    markAt_ = MakeMark();
  } else {
    PixelRect changed;
    reach = FindChange(page, shown_, changed) ? scaler_.Reach(changed) : PixelRect{};
    if (markChanged_) {
      // Where the old mark lay shows the page again.
      reach = Union(reach, markAt_);
      markAt_ = MakeMark();
      reach = Union(reach, markAt_);
    }
    if (reach.W <= 0 || reach.H <= 0) return;
  }
  Draw(page, reach);
}

void WebCanvas::DrawPage(const Screen::Page& page, const PixelRect& reach,
                         std::vector<uint32_t>& pixels) const {
  pixels.resize(static_cast<size_t>(reach.W) * reach.H);
  scaler_.Draw(page, reach, reinterpret_cast<uint8_t*>(pixels.data()),
               reach.W * static_cast<int>(sizeof(uint32_t)));
  for (uint32_t& pixel : pixels) pixel = CanvasPixel(pixel);
}

void WebCanvas::SavePicture(const Screen::Page& page, const std::string& name) const {
  if (!loaded_) return;
  std::vector<uint32_t> pixels;
  DrawPage(page, {0, 0, scaler_.Width(), scaler_.Height()}, pixels);
  PageSavePicture(pixels.data(), scaler_.Width(), scaler_.Height(), name);
}

void WebCanvas::Draw(const Screen::Page& page, const PixelRect& reach) {
  DrawPage(page, reach, pixels_);
  // The mark's pixels within reach.
  const int left = std::max(reach.X, markAt_.X);
  const int right = std::min(reach.X + reach.W, markAt_.X + markAt_.W);
  const int top = std::max(reach.Y, markAt_.Y);
  const int bottom = std::min(reach.Y + reach.H, markAt_.Y + markAt_.H);
  for (int y = top; y < bottom && left < right; ++y) {
    const auto from = static_cast<ptrdiff_t>(y - markAt_.Y) * mark_.Width + (left - markAt_.X);
    const auto to = static_cast<ptrdiff_t>(y - reach.Y) * reach.W + (left - reach.X);
    std::copy_n(mark_.Xrgb.begin() + from, right - left, pixels_.begin() + to);
  }
  PageDrawPixels(pixels_.data(), reach.X, reach.Y, reach.W, reach.H);
  shown_ = page;
  loaded_ = true;
}

}  // namespace wellenfloh
