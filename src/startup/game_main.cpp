// wellenfloh: the game on the real machine. Like the original it reads no
// command line; WELLENFLOH_TRACE=FILE writes the frame trace of the sim, in
// real time.

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/machine.h"
#include "platform/sdl_backend.h"
#include "startup/frame_trace.h"
#include "startup/startup.h"

using namespace wellenfloh;

int main() {
  SdlBackend backend;
  Machine machine(backend);
  std::ofstream trace;
  if (const char* path = std::getenv("WELLENFLOH_TRACE"); path != nullptr && *path != '\0') {
    trace.open(path);
    if (!trace) {
      std::fprintf(stderr, "wellenfloh: cannot write %s\n", path);
      return 2;
    }
    machine.FrameEnded = [&](const char* loop, int16_t frame) {
      trace << FrameTraceLine(backend.NowMicros(), loop, frame) << '\n';
    };
  }
  return RunProgram(machine);
}
