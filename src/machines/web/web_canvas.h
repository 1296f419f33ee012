#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machines/shared/overlay_mark.h"
#include "machines/shared/picture_scaler.h"
#include "pc/screen.h"

namespace wellenfloh {

// The picture on the page's canvas: a 640 x 200 page at 4:3, as large as
// the tab allows, crisp, on the page's dark surround. Only what changed is
// drawn again, except after the tab changed its size. The machine's own
// mark lies over the picture's top left corner, on the canvas, never on the
// page.
class WebCanvas {
 public:
  // Whether page differs from what the canvas shows, or the canvas is to
  // take a new size or another mark.
  bool NeedsDrawing(const Screen::Page& page) const;
  // Draws what changed of page and the mark, all of it after a new size.
  void Show(const Screen::Page& page);
  // The machine's mark from the next show on; empty for none. Whether it
  // is another than before.
  bool SetMark(std::string_view utf8);
  // Offers page, as the canvas shows it but without the mark, as a PNG
  // download named name.
  void SavePicture(const Screen::Page& page, const std::string& name) const;

 private:
  // The canvas's place in the room the page gives it.
  static PixelRect Place();
  // Draws the mark's picture for the canvas's size; where it lies.
  PixelRect MakeMark();
  // Draws the canvas pixels of reach: the page, the mark over it.
  void Draw(const Screen::Page& page, const PixelRect& reach);
  // Draws the canvas pixels of reach of page into pixels, in the canvas's
  // order of colours.
  void DrawPage(const Screen::Page& page, const PixelRect& reach,
                std::vector<uint32_t>& pixels) const;

  PictureScaler scaler_;
  PixelRect area_;
  std::vector<uint32_t> pixels_;
  bool loaded_ = false;
  Screen::Page shown_{};
  std::string markText_;
  bool markChanged_ = false;
  MarkPicture mark_;
  PixelRect markAt_;  // on the canvas; empty for no mark
};

}  // namespace wellenfloh
