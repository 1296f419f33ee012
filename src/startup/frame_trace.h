#pragma once

#include <cstdint>
#include <string>

namespace wellenfloh {

// One line of the frame trace: the play record as it stands at the end of a
// paced frame, as a JSON object.
std::string FrameTraceLine(int64_t micros, const char* loop, int16_t frame);

}  // namespace wellenfloh
