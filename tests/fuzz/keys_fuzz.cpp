// Fuzz target: any bytes as the keystroke stream of a headless game.
//
// Input:
//   byte 0   bit 0 set: the game straight from its first level (start-up,
//            graphics, PlayGame); clear: the whole program from the title
//   byte 1   the time of day at start: with bit 7 set within the two
//            minutes before midnight (23:58:00 + 0.5 s steps), so that the
//            clock restarts during the run; otherwise noon + 1.37 s steps
//   then     keystrokes: a gap byte (the keystroke comes gap x 4 ms after the
//            one before) and a character; character 0 is an extended key
//            whose scan code is the next byte, as the keyboard BIOS gives them
//
// The run ends on its own (exit code 0) or is stopped three seconds after
// the last keystroke (124). After every frame the play record, the
// projectiles and the heap are checked; any other exit code or a broken rule
// is a finding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "machines/headless/headless_backend.h"
#include "reliability/headless_runs.h"
#include "support/test_machine.h"

namespace {

using namespace wellenfloh;

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kMsPerGapStep = 4;
constexpr int64_t kRunOnMs = 3000;

HeadlessBackend::Options OptionsFrom(const uint8_t* data, size_t size, int64_t& lastKeyMs) {
  HeadlessBackend::Options options;
  const uint8_t clock = size > 1 ? data[1] : 0;
  options.StartTimeOfDayMicros =
      clock & 0x80
          ? (23 * 3600 + 58 * 60) * kMicrosPerSecond + (clock & 0x7F) * kMicrosPerSecond / 2
          : 12 * 3600 * kMicrosPerSecond + clock * 137 * kMicrosPerSecond / 100;
  int64_t ms = 0;
  for (size_t i = 2; i + 1 < size; i += 2) {
    ms += data[i] * kMsPerGapStep;
    Keystroke key{data[i + 1], 0};
    if (key.Char == 0 && i + 2 < size) key.Scan = data[++i + 1];
    options.Keys.push_back({ms, key});
  }
  lastKeyMs = ms;
  return options;
}

// The sprite files, in a folder of their own that is the current directory
// from the first input on (not before: the fuzzer still reads and writes its
// own files by the paths it was given).
struct SpriteFolder {
  SpriteFolder() { test::WritePlainSprites(dir); }
  test::TempDir dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SpriteFolder sprites;
  test::RunSettings settings;
  settings.PlayOnly = size > 0 && (data[0] & 1) != 0;
  int64_t lastKeyMs = 0;
  HeadlessBackend::Options options = OptionsFrom(data, size, lastKeyMs);
  settings.StopMs = lastKeyMs + kRunOnMs;
  const test::WatchedRun run = test::RunWatched(std::move(options), settings);
  if (!run.Failure.empty()) {
    std::fprintf(stderr, "keys fuzz: %s\n", run.Failure.c_str());
    std::abort();
  }
  if (run.Code != 0 && run.Code != test::kStoppedExitCode) {
    std::fprintf(stderr, "keys fuzz: the run ended with exit code %d\n%s", run.Code,
                 run.Console.c_str());
    std::abort();
  }
  return 0;
}
