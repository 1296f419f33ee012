#include "reliability/headless_runs.h"

#include <memory>
#include <stdexcept>

#include "pc/graphics.h"
#include "pc/services.h"
#include "play/level_sequence.h"
#include "programs/sim_options.h"
#include "reliability/game_watch.h"
#include "startup/startup.h"

namespace wellenfloh::test {

const char kShortGameScript[] =
    "500:Right 1000:Enter 2000:x 3000:Left 4000:Enter "
    "40000:Down 40500:Right 41000:Space 41500:Up 42000:Plus 45000:Esc";

HeadlessBackend::Options KeyScript(const std::string& script) {
  HeadlessBackend::Options options;
  std::string error;
  if (!ParseKeyScript(script, options.Keys, error)) throw std::invalid_argument(error);
  return options;
}

void PlayWithoutTitle() {
  StartUp();
  InitGraphics();
  PlayGame();
  RestoreCrtMode();
  EndProgram(0);
}

WatchedRun RunWatched(HeadlessBackend::Options options, const RunSettings& settings) {
  if (settings.StopMs) {
    // A keystroke the run never takes keeps a wait for a key from running
    // out of script before the stop comes.
    options.Keys.push_back({*settings.StopMs, Keystroke{' ', 0}});
  }
  HeadlessBackend backend(std::move(options));
  if (settings.StopMs) backend.At(*settings.StopMs, [] { throw ProgramEnd{kStoppedExitCode}; });
  // The screen pages make a machine too big for the stack.
  auto machine = std::make_unique<Machine>(backend, settings.HeapBytes);
  WatchedRun run;
  machine->Console = [&run](std::string_view text) { run.Console += text; };
  GameWatch watch(*machine);
  run.Code = RunProgram(*machine, settings.PlayOnly ? PlayWithoutTitle : Main);
  run.FreeHeap = machine->Memory.FreeTotal();
  run.Failure = watch.Failure();
  run.Frames = watch.Frames();
  run.EndMs = backend.NowMicros() / 1000;
  run.Played = watch.Reached("level");
  run.FoughtDragon = watch.Reached("fight");
  run.HighestPart = watch.HighestPart();
  return run;
}

}  // namespace wellenfloh::test
