#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "machines/shared/picture_scaler.h"
#include "pc/screen.h"

namespace wellenfloh {

// The page as the player sees it: through the window's scaler, at its size.
std::vector<uint8_t> ScaledPictureRgb(const Screen::Page& page, const PictureScaler& scaler);

// A screenshot: width x height pixels of RGB as a PNG in folder, named by
// the time it was taken, as wellenfloh-2026-12-24_17-05-09.png (then -2,
// -3, ... within the same second). Never replaces a file and never leaves
// half a file. The path it was written to, or nothing with why in error.
std::optional<std::string> SaveScreenshot(const std::string& folder, const std::tm& when, int width,
                                          int height, const std::vector<uint8_t>& rgb,
                                          std::string& error);

// The window's note on a screenshot, in the game's language: the file's
// name, or (with no path) why there is none, from the errno of the failure.
std::string ScreenshotNote(const std::optional<std::string>& path, int failure);

}  // namespace wellenfloh
