#include "machines/web/web_canvas.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

namespace wellenfloh {
namespace {

// The room for the picture, in device pixels.
// clang-format off
EM_JS(void, wf_room, (int* size), {
  const room = wfPage.room();
  HEAP32[size >> 2] = room.width;
  HEAP32[(size >> 2) + 1] = room.height;
});
// clang-format on

// Device pixels to a CSS pixel, in whole pixels: at least 1.
// clang-format off
EM_JS(int, wf_pixel_ratio, (), { return Math.max(1, Math.floor(window.devicePixelRatio || 1)); });
// clang-format on

// Places the canvas at area, in device pixels, within the room.
// clang-format off
EM_JS(void, wf_place_canvas, (int x, int y, int width, int height), {
  wfPage.placeCanvas(x, y, width, height);
});
// clang-format on

// Copies rows of 32-bit pixels, in the canvas's order of colours, to the
// canvas at x, y.
// clang-format off
EM_JS(void, wf_draw_pixels, (const uint32_t* pixels, int x, int y, int width, int height), {
  wfPage.drawPixels(HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height), x, y, width,
                    height);
});
// clang-format on

// Offers rows of 32-bit pixels as a PNG download.
// clang-format off
EM_JS(void, wf_save_picture, (const uint32_t* pixels, int width, int height, const char* name), {
  wfPage.savePicture(HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height), width, height,
                     UTF8ToString(name));
});
// clang-format on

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
  int room[2];
  wf_room(room);
  return Letterbox(std::max(room[0], 1), std::max(room[1], 1));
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
  const int scale = std::max(MarkScale(scaler_.Width()), wf_pixel_ratio());
  mark_ = DrawMark(markText_, scale);
  // Kept in the canvas's order of colours, as the page's pixels are drawn.
  for (uint32_t& pixel : mark_.Xrgb) pixel = CanvasPixel(pixel);
  const int inset = MarkInset(scale);
  return {inset, inset, std::min(mark_.Width, scaler_.Width() - inset),
          std::min(mark_.Height, scaler_.Height() - inset)};
}

void WebCanvas::Show(const Screen::Page& page) {
  PixelRect reach;
  const PixelRect area = Place();
  if (area != area_) {
    area_ = area;
    scaler_.Resize(std::max(area.W, 1), std::max(area.H, 1));
    wf_place_canvas(area.X, area.Y, scaler_.Width(), scaler_.Height());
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
  wf_save_picture(pixels.data(), scaler_.Width(), scaler_.Height(), name.c_str());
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
  wf_draw_pixels(pixels_.data(), reach.X, reach.Y, reach.W, reach.H);
  shown_ = page;
  loaded_ = true;
}

}  // namespace wellenfloh
