#include "play/level_sequence.h"

namespace wellenfloh {

void PlayGame() {}

}  // namespace wellenfloh
