// wellenfloh-window-picture PAGE.png WIDTH HEIGHT OUT.png
// A picture of the 640 x 200 page (a PNG in the sixteen EGA colours, as
// wellenfloh-sim --shot writes it) as the window shows it at WIDTH x HEIGHT,
// through the window's own scaler: the screenshots a player would take.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "machines/desktop/png_file.h"
#include "machines/desktop/screenshot.h"
#include "machines/shared/picture_scaler.h"
#include "pc/screen.h"

using namespace wellenfloh;

namespace {

uint8_t EgaColour(const png_byte* rgb) {
  for (size_t i = 0; i < kEgaPalette.size(); ++i)
    if (kEgaPalette[i].R == rgb[0] && kEgaPalette[i].G == rgb[1] && kEgaPalette[i].B == rgb[2])
      return static_cast<uint8_t>(i);
  throw std::runtime_error("a pixel in no EGA colour");
}

Screen::Page ReadPage(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error(image.message);
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    png_image_free(&image);
    throw std::runtime_error("not 640 x 200");
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    throw std::runtime_error(image.message);
  Screen::Page page{};
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) page[y][x] = EgaColour(&rgb[(y * kScreenWidth + x) * 3]);
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  const int width = argc == 5 ? std::atoi(argv[2]) : 0, height = argc == 5 ? std::atoi(argv[3]) : 0;
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    std::fprintf(stderr, "usage: wellenfloh-window-picture PAGE.png WIDTH HEIGHT OUT.png\n");
    return 1;
  }
  try {
    PictureScaler scaler;
    scaler.Resize(width, height);
    if (!WritePngRgb(argv[4], width, height, ScaledPictureRgb(ReadPage(argv[1]), scaler)))
      throw std::runtime_error(std::string("cannot write ") + argv[4]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wellenfloh-window-picture: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
