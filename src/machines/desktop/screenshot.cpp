/*
 * Turns a page into packed RGB bytes through the window's scaler, and hands such bytes to the
 * time-named saver with a PNG writer as its callback.
 */
#include "machines/desktop/screenshot.h"

#include "machines/desktop/png_file.h"
#include "machines/desktop/time_named_file.h"

namespace wellenfloh {

std::vector<uint8_t> ScaledPictureRgb(const Screen::Page& page, const PictureScaler& scaler) {
  const int width = scaler.Width(), height = scaler.Height();
  std::vector<uint32_t> xrgb(static_cast<size_t>(width) * height);
  // The rows lie without padding, so the stride is the width times four bytes: 640 pixels make
  // 2560.
  scaler.Draw(page, {0, 0, width, height}, reinterpret_cast<uint8_t*>(xrgb.data()),
              width * static_cast<int>(sizeof(uint32_t)));
  std::vector<uint8_t> rgb;
  rgb.reserve(xrgb.size() * 3);
  // Shifting the value, not reading its bytes, keeps the order red, green, blue on any byte order:
  // 0x00112233 gives 0x11, 0x22, 0x33.
  for (uint32_t p : xrgb) {
    rgb.insert(rgb.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                           static_cast<uint8_t>(p)});
  }
  return rgb;
}

std::optional<std::string> SaveScreenshot(const std::string& folder, const std::tm& when, int width,
                                          int height, const std::vector<uint8_t>& rgb,
                                          std::string& error) {
  return SaveTimeNamedFile(
      folder, when, "png", [&](std::FILE* file) { return WritePngRgb(file, width, height, rgb); },
      error);
}

// failure matters only when path is empty, and must be the errno taken right after the failed
// save.
std::string ScreenshotNote(const std::optional<std::string>& path, int failure) {
  return SavedNote(SavedKind::Picture, path, failure);
}

}  // namespace wellenfloh
