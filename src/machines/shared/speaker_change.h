#pragma once

#include <cstdint>

namespace wellenfloh {

// The speaker sounds Hz (0: silent) from Micros on the program's clock.
struct SpeakerChange {
  int64_t Micros;
  uint16_t Hz;
};

}  // namespace wellenfloh
