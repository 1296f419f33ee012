/*
 * Encodes 8-bit samples as PNG through libpng. The public writers choose colour type and channel
 * count; those given a path open and close the file themselves, while a caller's FILE stays open.
 * Both routes meet in WritePngRows, and a screen page is turned into RGB first.
 */
#include "machines/desktop/png_file.h"

#include <png.h>

#include "machines/desktop/safe_file.h"

namespace wellenfloh {

namespace {

// libpng's own handlers print "libpng error: ..." on stderr; the caller
// says in its own words that the picture was not written.
[[noreturn]] void StopQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// Writes width x height pixels of 8-bit samples, channels of them a pixel in
// the order of colorType.
bool WritePngRows(std::FILE* file, int width, int height, int colorType, int channels,
                  const std::vector<uint8_t>& samples) {
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  // libpng gets bare row pointers into samples, so the size must match exactly: 640 x 200 RGB
  // takes 1920 bytes a row, 384000 in all.
  if (width <= 0 || height <= 0 || samples.size() != rowBytes * height) return false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, StopQuietly, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // A libpng error below jumps back here with 1, which skips the block, so the structs are still
  // freed.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, samples.data() + y * rowBytes);
    png_write_end(png, nullptr);
    // Set after the last call that can jump, so ok is still false after an error.
    ok = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return ok;
}

bool WritePngFile(const std::string& path, int width, int height, int colorType, int channels,
                  const std::vector<uint8_t>& samples) {
  std::FILE* file = OpenOutputFile(path);
  if (file == nullptr) return false;
  const bool ok = WritePngRows(file, width, height, colorType, channels, samples);
  // Closing comes first so that it happens after a failed write too; it also flushes, so a full
  // disk may show only here.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

bool WritePngRgb(std::FILE* file, int width, int height, const std::vector<uint8_t>& rgb) {
  return WritePngRows(file, width, height, PNG_COLOR_TYPE_RGB, 3, rgb);
}

bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  return WritePngFile(path, width, height, PNG_COLOR_TYPE_RGB, 3, rgb);
}

bool WritePngRgba(const std::string& path, int width, int height,
                  const std::vector<uint8_t>& rgba) {
  return WritePngFile(path, width, height, PNG_COLOR_TYPE_RGBA, 4, rgba);
}

std::vector<uint8_t> PageRgb(const Screen::Page& page) {
  std::vector<uint8_t> rgb;
  rgb.reserve(kScreenWidth * kScreenHeight * 3);
  for (const auto& line : page) {
    for (uint8_t index : line) {
      // The mask keeps the index within the 16 colours: 17 gives colour 1.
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
