#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "machines/sdl/sdl_system.h"

namespace wellenfloh {

// A card that can draw has a render node the program may open; where the
// kernel has none, or the program is kept from it, OpenGL is Mesa on the
// processor.
bool GraphicsCardThere() {
  DIR* devices = ::opendir("/dev/dri");
  if (devices == nullptr) return false;
  bool there = false;
  while (const dirent* entry = ::readdir(devices)) {
    if (std::strncmp(entry->d_name, "renderD", 7) == 0 &&
        ::access((std::string("/dev/dri/") + entry->d_name).c_str(), R_OK | W_OK) == 0) {
      there = true;
      break;
    }
  }
  ::closedir(devices);
  return there;
}

}  // namespace wellenfloh
