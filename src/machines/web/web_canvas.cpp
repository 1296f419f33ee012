#include "machines/web/web_canvas.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

namespace wellenfloh {
namespace {

// The room for the picture, in device pixels.
EM_JS(void, wf_room, (int* size), {
  const room = wfPage.room();
  HEAP32[size >> 2] = room.width;
  HEAP32[(size >> 2) + 1] = room.height;
});

// Places the canvas at area, in device pixels, within the room.
EM_JS(void, wf_place_canvas, (int x, int y, int width, int height), {
  wfPage.placeCanvas(x, y, width, height);
});

// Copies rows of 32-bit XRGB pixels to the canvas at x, y.
EM_JS(void, wf_draw_pixels, (const uint32_t* pixels, int x, int y, int width, int height), {
  wfPage.drawPixels(HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height), x, y, width,
                    height);
});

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

}  // namespace

PixelRect WebCanvas::Place() {
  int room[2];
  wf_room(room);
  return Letterbox(std::max(room[0], 1), std::max(room[1], 1));
}

bool WebCanvas::NeedsDrawing(const Screen::Page& page) const {
  return !loaded_ || Place() != area_ || !SamePage(page, shown_);
}

void WebCanvas::Show(const Screen::Page& page) {
  PixelRect changed{0, 0, kScreenWidth, kScreenHeight};
  const PixelRect area = Place();
  if (area != area_) {
    area_ = area;
    scaler_.Resize(std::max(area.W, 1), std::max(area.H, 1));
    wf_place_canvas(area.X, area.Y, scaler_.Width(), scaler_.Height());
  } else if (loaded_ && !FindChange(page, shown_, changed)) {
    return;
  }
  Draw(page, changed);
}

void WebCanvas::Draw(const Screen::Page& page, const PixelRect& changed) {
  const PixelRect reach = scaler_.Reach(changed);
  pixels_.resize(static_cast<size_t>(reach.W) * reach.H);
  scaler_.Draw(page, reach, reinterpret_cast<uint8_t*>(pixels_.data()),
               reach.W * static_cast<int>(sizeof(uint32_t)));
  wf_draw_pixels(pixels_.data(), reach.X, reach.Y, reach.W, reach.H);
  shown_ = page;
  loaded_ = true;
}

}  // namespace wellenfloh
