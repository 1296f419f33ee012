#pragma once

#include <cstdint>

namespace wellenfloh {

// Every animated loop runs in frames of three BIOS ticks: StartFrame, the
// frame's work, WaitFrameEnd(3).
void StartFrame();
void WaitFrameEnd(int32_t ticks);

// Names the paced loop whose frames follow ("menu", "level", ...), for the
// observer of the run; its frames count from 1.
void BeginLoop(const char* name);

}  // namespace wellenfloh
