#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/screen.h"

namespace wellenfloh {

// Writes width x height pixels of 8-bit RGB as a PNG; false on failure.
bool WritePngRgb(std::FILE* file, int width, int height, const std::vector<uint8_t>& rgb);
bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
// The same with an alpha sample after each pixel's colour (0 = transparent).
bool WritePngRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

// The page in the EGA palette, 640 x 200 pixels of RGB.
std::vector<uint8_t> PageRgb(const Screen::Page& page);

// Writes a page as a 640 x 200 PNG in the EGA palette.
bool WritePng(const std::string& path, const Screen::Page& page);

}  // namespace wellenfloh
