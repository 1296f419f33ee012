#pragma once

#include <cstdint>
#include <string>

namespace wellenfloh {

// Parses HH:MM:SS.cc into microseconds since midnight.
bool ParseClock(const std::string& text, int64_t& micros);

}  // namespace wellenfloh
