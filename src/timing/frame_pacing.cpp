#include "timing/frame_pacing.h"

#include "core/game_state.h"
#include "core/run_observer.h"
#include "pc/services.h"

namespace wellenfloh {

void StartFrame() { GameState.FrameStamp = ReadTickCount(); }

void WaitFrameEnd(int32_t ticks) {
  for (;;) {
    const int32_t now = ReadTickCount();
    // A count below the stamp has restarted at midnight: the frame is over.
    if (now < GameState.FrameStamp) break;
    if (now - GameState.FrameStamp >= ticks) break;
    IdleUntilNextTick();
  }
  NoteFrameEnded();
}

void BeginLoop(const char* name) { NoteLoopBegun(name); }

}  // namespace wellenfloh
