#include "machines/shared/picture_name.h"

namespace wellenfloh {

std::string PictureName(const std::tm& when, int nth) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &when);
  return std::string("wellenfloh-") + stamp + (nth > 1 ? "-" + std::to_string(nth) : "") + ".png";
}

std::string PictureSavedNote(const std::string& name) { return "Bild gespeichert: " + name; }

}  // namespace wellenfloh
