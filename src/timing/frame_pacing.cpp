#include "timing/frame_pacing.h"

#include "platform/machine.h"
#include "platform/services.h"
#include "play/game_state.h"

namespace wellenfloh {
namespace {

void ReportFrameEnd() {
  Machine& m = CurrentMachine();
  ++m.LoopFrame;
  if (m.FrameEnded) m.FrameEnded(m.Loop, m.LoopFrame);
}

}  // namespace

void StartFrame() { GameState.FrameStamp = ReadTickCount(); }

void WaitFrameEnd(int32_t ticks) {
  for (;;) {
    const int32_t now = ReadTickCount();
    // A count below the stamp has restarted at midnight: the frame is over.
    if (now < GameState.FrameStamp) break;
    if (now - GameState.FrameStamp >= ticks) break;
    IdleUntilNextTick();
  }
  ReportFrameEnd();
}

void BeginLoop(const char* name) {
  Machine& m = CurrentMachine();
  m.Loop = name;
  m.LoopFrame = 0;
}

}  // namespace wellenfloh

namespace wellenfloh {

void TraceBossShots(const BossShotTable& table) { CurrentMachine().TracedBossShots = &table; }

}  // namespace wellenfloh
