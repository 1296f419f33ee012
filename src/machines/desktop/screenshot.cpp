#include "machines/desktop/screenshot.h"

#include <cerrno>

#include "machines/desktop/png_file.h"
#include "machines/desktop/safe_file.h"

namespace wellenfloh {
namespace {

// Shots taken within one second get a number; past this many something is
// wrong with the folder.
constexpr int kMostShotsASecond = 100;

// Why a shot failed, in a few words; anything else is a write error.
struct Trouble {
  int Errno;
  const char* Words;
};
constexpr Trouble kTroubles[] = {
    {ENOSPC, "Datenträger voll"},
#ifdef EDQUOT  // Windows tells a full quota as a full disk
    {EDQUOT, "Datenträger voll"},
#endif
    {ENOENT, "Ordner fehlt"},
    {ENOTDIR, "Ordner fehlt"},
    {EACCES, "kein Schreibrecht"},
    {EPERM, "kein Schreibrecht"},
    {EROFS, "Datenträger schreibgeschützt"},
    {EEXIST, "zu viele in einer Sekunde"},
};

}  // namespace

std::vector<uint8_t> ScaledPictureRgb(const Screen::Page& page, const PictureScaler& scaler) {
  const int width = scaler.Width(), height = scaler.Height();
  std::vector<uint32_t> xrgb(static_cast<size_t>(width) * height);
  scaler.Draw(page, {0, 0, width, height}, reinterpret_cast<uint8_t*>(xrgb.data()),
              width * static_cast<int>(sizeof(uint32_t)));
  std::vector<uint8_t> rgb;
  rgb.reserve(xrgb.size() * 3);
  for (uint32_t p : xrgb) {
    rgb.insert(rgb.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                           static_cast<uint8_t>(p)});
  }
  return rgb;
}

std::optional<std::string> SaveScreenshot(const std::string& folder, const std::tm& when,
                                          int width, int height, const std::vector<uint8_t>& rgb,
                                          std::string& error) {
  if (folder.empty()) {
    error = "no pictures folder";
    errno = ENOENT;
    return std::nullopt;
  }
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &when);
  for (int n = 1; n <= kMostShotsASecond; ++n) {
    const std::string path = folder + "/wellenfloh-" + stamp +
                             (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    const bool written = WriteFileSafely(path, Existing::Keep, [&](std::FILE* file) {
      return WritePngRgb(file, width, height, rgb);
    }, error);
    if (written) return path;
    if (errno != EEXIST) return std::nullopt;
  }
  error = "too many screenshots in one second";
  return std::nullopt;
}

std::string ScreenshotNote(const std::optional<std::string>& path, int failure) {
  if (path) return "Bild gespeichert: " + path->substr(path->rfind('/') + 1);
  for (const Trouble& trouble : kTroubles) {
    if (trouble.Errno == failure) return std::string("Bild nicht gespeichert: ") + trouble.Words;
  }
  return "Bild nicht gespeichert: Schreibfehler";
}

}  // namespace wellenfloh
