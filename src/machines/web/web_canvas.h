#pragma once

#include <cstdint>
#include <vector>

#include "machines/picture_scaler.h"
#include "pc/screen.h"

namespace wellenfloh {

// The picture on the page's canvas: a 640 x 200 page at 4:3, as large as
// the tab allows, crisp, on the page's dark surround. Only what changed is
// drawn again, except after the tab changed its size.
class WebCanvas {
 public:
  // Whether page differs from what the canvas shows, or the canvas is to
  // take a new size.
  bool NeedsDrawing(const Screen::Page& page) const;
  // Draws what changed of page, all of it after a new size.
  void Show(const Screen::Page& page);

 private:
  // The canvas's place in the room the page gives it.
  static PixelRect Place();
  void Draw(const Screen::Page& page, const PixelRect& changed);

  PictureScaler scaler_;
  PixelRect area_;
  std::vector<uint32_t> pixels_;
  bool loaded_ = false;
  Screen::Page shown_{};
};

}  // namespace wellenfloh
