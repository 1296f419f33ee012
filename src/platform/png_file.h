#pragma once

#include <string>

#include "platform/screen.h"

namespace wellenfloh {

// Writes a page as a 640 x 200 PNG in the EGA palette; false on failure.
bool WritePng(const std::string& path, const Screen::Page& page);

}  // namespace wellenfloh
