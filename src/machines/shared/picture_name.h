#pragma once

#include <ctime>
#include <string>

namespace wellenfloh {

// A screenshot's file name, by the time it was taken: the nth within that
// second, as wellenfloh-2026-12-24_17-05-09.png, then -2, -3, ...
std::string PictureName(const std::tm& when, int nth = 1);
// The machine's note on a screenshot it saved under name.
std::string PictureSavedNote(const std::string& name);

}  // namespace wellenfloh
