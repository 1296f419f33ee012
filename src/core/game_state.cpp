#include "core/game_state.h"

namespace wellenfloh {

GameStateRecord GameState{};

}  // namespace wellenfloh
