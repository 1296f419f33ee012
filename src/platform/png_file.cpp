/*
 * Streams a page to disk through libpng, one row buffer at a time, turning each pixel's low four
 * bits into a palette colour.
 */
#include "platform/png_file.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace wellenfloh {

bool WritePng(const std::string& path, const Screen::Page& page) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // A libpng error jumps back here with a nonzero value, which skips the writing and leaves ok
  // false for the cleanup below.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(kScreenWidth * 3);
    for (const auto& line : page) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const Rgb c = kEgaPalette[line[x] & 15];
        row[3 * x] = c.R;
        row[3 * x + 1] = c.G;
        row[3 * x + 2] = c.B;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // Closing comes first so that it happens even after an error; it also reports buffered data that
  // could not be written.
  return std::fclose(file) == 0 && ok;
}

}  // namespace wellenfloh
