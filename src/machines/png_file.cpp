/*
 * Turns a page of palette indices into RGB bytes and writes them as an 8-bit PNG with libpng. The
 * overloads taking a path open and close the file themselves; the one taking an open file does the
 * encoding and leaves it open.
 */
#include "machines/png_file.h"

#include <png.h>

namespace wellenfloh {

bool WritePngRgb(std::FILE* file, int width, int height, const std::vector<uint8_t>& rgb) {
  if (rgb.size() != static_cast<size_t>(width) * height * 3) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // An error in libpng jumps back to here with a nonzero value, so the writing is skipped, ok
  // stays false and the structs are still freed below.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + static_cast<size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return ok;
}

bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = WritePngRgb(file, width, height, rgb);
  // Closing flushes what is buffered, so a full disk may show only here; it comes first so that
  // the file is closed even when ok is false.
  return std::fclose(file) == 0 && ok;
}

std::vector<uint8_t> PageRgb(const Screen::Page& page) {
  std::vector<uint8_t> rgb;
  rgb.reserve(kScreenWidth * kScreenHeight * 3);
  for (const auto& line : page) {
    for (uint8_t index : line) {
      const Rgb c = kEgaPalette[index & 15];
      rgb.insert(rgb.end(), {c.R, c.G, c.B});
    }
  }
  return rgb;
}

bool WritePng(const std::string& path, const Screen::Page& page) {
  return WritePngRgb(path, kScreenWidth, kScreenHeight, PageRgb(page));
}

}  // namespace wellenfloh
