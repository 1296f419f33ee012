// wellenfloh: the game on the real machine. The game itself reads no command
// line; the options are the window machine's (see --help).
// WELLENFLOH_TRACE=FILE writes the frame trace of the sim, in real time.
// When the program ends, the window shows the text screen it left, and
// Enter there runs it again.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "machines/sdl/sdl_backend.h"
#include "machines/sdl/sdl_settings.h"
#include "pc/machine.h"
#include "programs/frame_trace.h"
#include "programs/wellenfloh_options.h"

using namespace wellenfloh;

namespace {

constexpr char kProgram[] = "wellenfloh";
constexpr int kBadCommandLine = 2;

}  // namespace

int main(int argc, char** argv) {
  WellenflohOptions options;
  std::string error;
  if (!ParseWellenflohOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kBadCommandLine;
  }
  if (options.Help) {
    std::fputs(kWellenflohHelp, stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("%s %s\n", kProgram, WELLENFLOH_VERSION);
    return 0;
  }

  const std::string settingsPath = SettingsPath();
  const SdlSettings remembered = LoadSettings(settingsPath);
  const SdlSettings start = WithOptions(remembered, options);
  SdlBackend backend(start);
  const char* trace = std::getenv("WELLENFLOH_TRACE");
  int code = 0;
  for (;;) {
    // Each run on a fresh PC, as if the program were started again.
    Machine machine(backend);
    std::string console;
    machine.Console = [&console, toStdout = machine.Console](std::string_view text) {
      toStdout(text);
      console += text;
    };
    const std::optional<int> ended = RunTraced(machine, trace != nullptr ? trace : "", kProgram);
    code = ended.value_or(kBadCommandLine);
    if (!ended || backend.ShowEndScreen(console) != SdlBackend::EndChoice::NewRun) break;
  }

  const SdlSettings kept = RememberedSettings(remembered, start, backend.Settings());
  if (kept != remembered) SaveSettings(settingsPath, kept);
  return code;
}
