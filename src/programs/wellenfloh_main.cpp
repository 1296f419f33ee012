// wellenfloh: the game on the real machine. Like the original it reads no
// command line; WELLENFLOH_TRACE=FILE writes the frame trace of the sim, in
// real time. Installed, it finds its sprite files in the installation's data
// folder wherever it is started; in the build tree, in the current directory.

#include <cstdlib>

#include "machines/sdl/sdl_backend.h"
#include "pc/machine.h"
#include "programs/data_directory.h"
#include "programs/frame_trace.h"

using namespace wellenfloh;

int main() {
  UseInstalledDataDirectory();
  SdlBackend backend;
  Machine machine(backend);
  const char* trace = std::getenv("WELLENFLOH_TRACE");
  return RunTraced(machine, trace != nullptr ? trace : "", "wellenfloh").value_or(2);
}
