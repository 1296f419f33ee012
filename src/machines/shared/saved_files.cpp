#include "machines/shared/saved_files.h"

namespace wellenfloh {

std::string SavedFileName(const std::tm& when, int number, const char* extension) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &when);
  return std::string("wellenfloh-") + stamp + (number > 1 ? "-" + std::to_string(number) : "") +
         "." + extension;
}

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  localtime_r(&now, &when);
  return when;
}

std::string SavedNote(const char* what, const std::string& name, const std::string& folder) {
  return std::string(what) + " gespeichert" + (folder.empty() ? "" : " in " + folder) + ": " + name;
}

}  // namespace wellenfloh
